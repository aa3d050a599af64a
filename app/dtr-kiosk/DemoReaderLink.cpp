/*
 * Turns a key press into a finger placed on the simulated reader. Once the base class has
 * subscribed, key presses of the whole application are filtered, and one inside the subscriber's
 * window makes a sample from the employee number shown there.
 */
#include "dtr-kiosk/DemoReaderLink.h"

#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "fp-synth/FingerprintSynthesizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QWidget>

DemoReaderLink::DemoReaderLink(FingerprintHost &host, TimeKeepingDatabase &database, fpsdk::DeviceBackend &backend,
                               std::shared_ptr<const TemplateProtection> protection)
    : FingerprintReaderLink(host, database, backend, std::move(protection)), m_demoHost(host)
{
}

DemoReaderLink::~DemoReaderLink()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

Status DemoReaderLink::SubscribeFP()
{
    const Status status = FingerprintReaderLink::SubscribeFP();
    if (status.ok() && !m_watching) {
        // Watched on the application, so that the key counts whichever control has the focus.
        qApp->installEventFilter(this);
        m_watching = true;
    }
    return status;
}

bool DemoReaderLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A key held down repeats, but places only one finger.
    if (key->key() != kPlaceFingerKey || key->isAutoRepeat())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *window = m_demoHost.subscriberWindow();
    // Qt also shows the filter the key on its way through the native window object, which is no
    // QWidget; passing that over keeps one press from placing two fingers.
    if (!widget || !window || (widget != window && !window->isAncestorOf(widget)))
        return false;
    auto *simulated = dynamic_cast<fpsdk::SimulatedReaderDevices *>(devices());
    if (!simulated)
        return false;
    // A placement never seen before, like a real finger on a real reader.
    const int impression = 100 + int(QRandomGenerator::global()->bounded(1000000));
    const std::uint64_t seed = DemoFinger::seedForEmployee(m_demoHost.employeeNumberText());
    // The seed follows from the number, so the master is grown again only when the number changes,
    // and on the first press, when no seed is stored.
    if (m_masterSeed != seed) {
        m_master = fpsynth::FingerprintSynthesizer::masterField(seed);
        m_masterSeed = seed;
    }
    simulated->place(std::make_shared<fpsdk::RawSample>(fpsynth::FingerprintSynthesizer::impression(m_master, seed, impression),
                                                        fpsdk::Sample::kDpi));
    // The press is used up here and does not reach the focused control.
    return true;
}
