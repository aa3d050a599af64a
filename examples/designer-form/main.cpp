#include "EntranceWindow.h"

#include <QApplication>
#include <QTextStream>

// entrance-clock [--check]: shows the window; with --check it shows it once, checks that the
// properties set in Designer took effect, prints them and ends (0 when they did).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    EntranceWindow window;
    window.show();
    if (!app.arguments().contains(QStringLiteral("--check")))
        return app.exec();

    QApplication::processEvents();
    const TarnixButton *button = window.ui.cmdStop;
    const stClock *clock = window.ui.clkEntrance;
    QTextStream out(stdout);
    out << "cmdStop: ButtonType " << button->ButtonType() << ", ColorScheme " << button->ColorScheme()
        << ", Caption \"" << button->Caption() << "\", Font " << button->Font().family() << '\n'
        << "clkEntrance: ViewHand " << clock->ViewHand() << ", MinuteLabels " << clock->MinuteLabels()
        << ", ClockTime " << clock->ClockTime() << '\n';
    const bool ok = button->ButtonType() == TarnixButton::Gradient && button->ColorScheme() == TarnixButton::Custom
        && button->Caption() == QStringLiteral("&Stop") && button->Font().family() == QStringLiteral("Arial")
        && clock->ViewHand() == stClock::RaisedHands && clock->MinuteLabels()
        && clock->ClockTime() != QStringLiteral("00:00:00");
    out << (ok ? "form ok" : "form NOT as designed") << '\n';
    return ok ? 0 : 1;
}
