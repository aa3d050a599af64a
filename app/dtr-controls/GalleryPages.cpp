#include "GalleryPages.h"

QList<GalleryPage> galleryPages()
{
    return {
        clocksPage(),
        buttonsPage(),
    };
}
