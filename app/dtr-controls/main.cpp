/*
 * Starts the controls gallery from the command line. Requests for the version or the help are
 * answered before a display is needed. Otherwise the window is started in the chosen mode, shown
 * and sized to its pages, and then either runs until closed or saves its pictures and ends. A form
 * that does not load or a picture that is not saved ends the program with 1 and the reason on
 * standard error.
 */
#include "dtr-controls/GalleryWindow.h"
#include "DtrVersion.h"
#include "common/HelpRequest.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (printVersionWhenAsked(argc, argv, "dtr-controls"))
        return 0;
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
    if (helpRequested(argc, argv)) {
        QCoreApplication plain(argc, argv); // the usage needs no display
        parser.process(plain);              // prints the usage and ends with 0
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-controls"));
    QApplication::setApplicationDisplayName(QStringLiteral("Controls gallery"));
    // An unknown option or a missing option value ends the program here with a message, before the
    // window is made.
    parser.process(app);

    GalleryWindow window;
    window.resize(1280, 900);
    // Taking pictures from the command line never waits on a modal box.
    window.setToolRun(parser.isSet(screenshots));
    QTextStream err(stderr);
    QString error;
    // Without --load the path is empty, which start takes as no form to load.
    if (!window.start(parser.isSet(run) ? UserMode::RunMode : UserMode::DesignMode, parser.value(load), &error)) {
        err << error << '\n';
        return 1;
    }
    window.show();
    // Large enough for the largest page, as far as the screen allows.
    QApplication::processEvents();
    window.resize(window.contentSize());
    if (parser.isSet(screenshots)) {
        if (!window.saveScreenshots(parser.value(screenshots), &error)) {
            err << error << '\n';
            return 1;
        }
        // The pictures are written by now, so the event loop is never entered.
        return 0;
    }
    return app.exec();
}
