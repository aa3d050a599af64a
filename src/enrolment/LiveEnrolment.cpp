/*
 * Connects a reader's signals to an enrolment session. start() subscribes and connects, offer()
 * judges each sample and reports it, and the run ends through completed(), failed() or a silent
 * stop(). m_running gates it all: once it is false, samples and disconnections are ignored.
 */
#include "enrolment/LiveEnrolment.h"

namespace enrolment {

LiveEnrolment::LiveEnrolment(fpsdk::ReaderDevices *devices, int finger, int impressions, QObject *parent)
    : QObject(parent), m_devices(devices), m_finger(finger), m_session(impressions)
{
}

bool LiveEnrolment::start(QString *error)
{
    // Positions in the collection count from 1.
    fpsdk::ReaderDevice *reader = m_devices && m_devices->count() > 0 ? m_devices->item(1) : nullptr;
    if (!reader) {
        *error = QStringLiteral("No fingerprint reader is attached.");
        return false;
    }
    if (!fpsdk::isOk(reader->subscribe(2, nullptr))) {
        *error = QStringLiteral("The fingerprint reader %1 cannot take pictures.").arg(reader->serialNumber());
        return false;
    }
    m_reader = reader;
    // A unique connection lets start() be called again after stop() without each finger being
    // judged twice.
    connect(reader, &fpsdk::ReaderDevice::SampleAcquired, this, &LiveEnrolment::offer, Qt::UniqueConnection);
    connect(m_devices.data(), &fpsdk::ReaderDevices::DeviceDisconnected, this, &LiveEnrolment::onDisconnected,
            Qt::UniqueConnection);
    m_running = true;
    return true;
}

void LiveEnrolment::stop()
{
    m_running = false;
}

void LiveEnrolment::offer(const fpsdk::RawSamplePtr &sample)
{
    if (!m_running)
        return;
    const Impression impression = sample ? ImpressionCheck::check(*sample, m_finger) : ImpressionCheck::missing();
    const EnrolmentSession::Outcome outcome = m_session.offer(impression);
    emit impressionJudged(impression, outcome, m_session.lastReason(), m_session.kept(), m_session.wanted());
    // m_running is read again because a receiver of impressionJudged() may have called stop().
    if (m_running && outcome == EnrolmentSession::Outcome::Duplicate) {
        // Refused at once: no more impressions of a finger that cannot be registered.
        m_running = false;
        emit failed(m_session.lastReason() + QStringLiteral(": nothing was stored."));
        return;
    }
    if (m_running && m_session.isComplete()) {
        // Cleared before the signal, so that a receiver already finds the run ended.
        m_running = false;
        emit completed();
    }
}

void LiveEnrolment::onDisconnected(const QString &serial)
{
    // Another reader's removal is ignored as long as the collection still holds a reader.
    if (!m_running || (m_reader && m_reader->serialNumber() != serial && m_devices && m_devices->count() > 0))
        return;
    m_running = false;
    emit failed(QStringLiteral("The fingerprint reader was removed after %1 of %2 impressions; nothing was stored.")
                    .arg(m_session.kept())
                    .arg(m_session.wanted()));
}

} // namespace enrolment
