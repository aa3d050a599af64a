#include "platform/KioskFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {
// Wine's MS Sans Serif is a bitmap font of a few sizes only, so it is not used.
// Wine's Tahoma Bold has bold widths but regular strokes, so it is left out too:
// bold Tahoma is then emboldened from the regular face and reads as bold.
const char *const kWineFonts[] = {"/usr/share/wine/fonts/tahoma.ttf"};

bool &registered()
{
    static bool done = false;
    return done;
}

bool familyPresent(const QString &name)
{
    return QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}
} // namespace

void KioskFonts::registerSubstitutes()
{
    if (registered())
        return;
    registered() = true;
    for (const char *path : kWineFonts) {
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }
}

QString KioskFonts::family(const QString &designed)
{
    registerSubstitutes();
    if (designed.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        return familyPresent(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                       : QStringLiteral("DejaVu Sans Condensed");
    if (designed.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (designed.compare(QLatin1String("Verdana"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans");
    return designed;
}

QFont KioskFonts::font(const QString &designed, double points, bool bold)
{
    QFont f(family(designed));
    f.setPixelSize(qRound(points * 96.0 / 72.0));
    f.setBold(bold);
    return f;
}
