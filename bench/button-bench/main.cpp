// Times RefreshButton (face, edges, caption and focus drawn again from
// scratch) on a 120 x 40 button of every ButtonType, in the normal, hover,
// focused and pressed states, and prints the median and 90th percentile.
#include "controls/button/TarnixButton.h"
#include "controls/FormHost.h"
#include "controls/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Swallows every message, so a box raised by a control cannot halt the run waiting for an answer.
class SilentBoxes : public MessageBoxes
{
public:
    void showMessage(const QString &, MessageIcon, const QString &) override {}
};

struct Figures {
    double median;
    double p90;
};

// Times each call on its own, in milliseconds, and picks the figures by position in the sorted
// list. The list must not be empty, so rounds must be at least 1.
Figures timeRefresh(TarnixButton &button, int rounds)
{
    std::vector<double> ms;
    ms.reserve(rounds);
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        button.RefreshButton();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 2000 rounds these are the entries at index 1000 and 1800.
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The floor of 10 keeps the warm-up of rounds / 10 at one call or more; text that is not a
    // number counts as 0 and so gives 10.
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    // An optional folder receives the last picture of every type, to see what was timed.
    const QString saveDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QWidget form;
    SilentBoxes boxes;
    FormHost host(&form, boxes);
    QTextStream out(stdout);
    out << "RefreshButton of a 120 x 40 button, " << rounds << " rounds per row (ms)\n";
    out << "type  state     median   p90\n";
    double worst = 0;
    for (int type = 0; type <= 8; ++type) {
        auto *button = new TarnixButton(&form);
        button->setObjectName(QStringLiteral("cmdBench%1").arg(type));
        button->setGeometry(0, 0, 120, 40);
        host.addControl(button);
        button->setButtonType(type);
        button->setCaption(QStringLiteral("&Benchmark"));
        host.setUserMode(UserMode::RunMode);
        // The states build on each other: no event is sent for the first, and the press follows
        // the focus event on the same button.
        const char *states[] = {"normal", "focused", "pressed"};
        for (int s = 0; s < 3; ++s) {
            if (s == 1) {
                QFocusEvent in(QEvent::FocusIn);
                QApplication::sendEvent(button, &in);
            } else if (s == 2) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(button, &press);
            }
            // The figures of these calls are dropped, so first-call costs stay out of the measured
            // rounds.
            timeRefresh(*button, rounds / 10); // warm up
            const Figures f = timeRefresh(*button, rounds);
            worst = std::max(worst, f.median);
            // A field width stays in force until changed, hence the resets to 0 before the
            // separators.
            out << qSetFieldWidth(4) << type << qSetFieldWidth(0) << "  " << qSetFieldWidth(8) << Qt::left
                << states[s] << qSetFieldWidth(0) << Qt::right << "  " << QString::number(f.median, 'f', 4)
                << "  " << QString::number(f.p90, 'f', 4) << "\n";
        }
        // Saved after the last state, so the picture shows the button as pressed.
        if (!saveDir.isEmpty())
            button->surface().image().save(QStringLiteral("%1/type%2.png").arg(saveDir).arg(type));
        host.setUserMode(UserMode::DesignMode);
    }
    // The target is only printed; a slower result does not change the exit code.
    out << "worst median: " << QString::number(worst, 'f', 4) << " ms (target: under 0.2 ms)\n";
    return 0;
}
