/*
 * Creates the page descriptions afresh on each call, without building widgets.
 */
#include "dtr-controls/GalleryPages.h"

QList<GalleryPage> galleryPages()
{
    return {
        clocksPage(),
        buttonsPage(),
    };
}
