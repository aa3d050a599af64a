#include "DtrVersion.h"
#include "GalleryWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (printVersionWhenAsked(argc, argv, "dtr-controls"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-controls"));
    QApplication::setApplicationDisplayName(QStringLiteral("Controls gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gallery of the reusable controls and their host."));
    parser.addHelpOption();
    const QCommandLineOption load(QStringLiteral("load"), QStringLiteral("Load the form file <file> at start."),
                                  QStringLiteral("file"));
    const QCommandLineOption run(QStringLiteral("run"), QStringLiteral("Start in run mode instead of design mode."));
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                         QStringLiteral("Save pictures of every page to <dir> and quit."),
                                         QStringLiteral("dir"));
    parser.addOptions({load, run, screenshots});
    parser.process(app);

    GalleryWindow window;
    window.resize(1280, 900);
    QTextStream err(stderr);
    if (parser.isSet(load)) {
        QString error;
        if (!window.loadForm(parser.value(load), &error)) {
            err << error << '\n';
            return 1;
        }
    }
    if (parser.isSet(run))
        window.setUserMode(UserMode::RunMode);
    window.show();
    if (parser.isSet(screenshots)) {
        QString error;
        if (!window.saveScreenshots(parser.value(screenshots), &error)) {
            err << error << '\n';
            return 1;
        }
        return 0;
    }
    return app.exec();
}
