#include "KioskApplication.h"

#include "MessageBoxService.h"
#include "SqlTimeKeepingDatabase.h"
#include "TimedatedClockSetter.h"
#include "modConnection.h"
#include "modTime.h"

#include <QCloseEvent>
#include <QWidget>

namespace {
// Until the kiosk screen is in place: the window with its caption and size,
// synchronising the clock when it opens and when it closes.
class PlainMainWindow : public QWidget
{
public:
    explicit PlainMainWindow(modTime &time) : m_time(time)
    {
        setWindowTitle(QStringLiteral(" DAILY TIME RECORD"));
        setFixedSize(1057, 741);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_time.SetTimeFromServer();
        event->accept();
    }

private:
    modTime &m_time;
};
} // namespace

KioskApplication::KioskApplication(const StartupSettings &settings, modConnection &connection,
                                   MessageBoxService &boxes)
    : m_settings(settings), m_connection(connection), m_boxes(boxes)
{
}

KioskApplication::~KioskApplication() = default;

void KioskApplication::showMainForm()
{
    m_database = std::make_unique<SqlTimeKeepingDatabase>(m_connection.connectionRule());
    m_clock = std::make_unique<TimedatedClockSetter>();
    m_time = std::make_unique<modTime>(*m_database, *m_clock, m_boxes);
    m_time->SetTimeFromServer();
    m_window = std::make_unique<PlainMainWindow>(*m_time);
    m_window->show();
}
