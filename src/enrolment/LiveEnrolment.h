#pragma once

#include "enrolment/EnrolmentSession.h"
#include "fingerprint/devices/ReaderDevice.h"

#include <QObject>
#include <QPointer>

namespace enrolment {

// Takes the impressions of one finger from a reader: every finger placed on it is judged and
// offered to the session, and each judgement is reported with the reader's picture, so that a
// person can be told what to do next. Ends with completed(), or failed() when the reader goes or
// the finger turns out to be registered to another employee.
class LiveEnrolment : public QObject
{
    Q_OBJECT
public:
    // devices must outlive this object; the first attached reader is used.
    LiveEnrolment(fpsdk::ReaderDevices *devices, int finger, int impressions, QObject *parent = nullptr);

    // Subscribes to the reader. Fails (false, with the reason in error) when no reader is attached
    // or it cannot capture.
    bool start(QString *error);
    // Stops taking impressions; later fingers on the reader are ignored. Never fails.
    void stop();
    bool isRunning() const { return m_running; }

    const EnrolmentSession &session() const { return m_session; }
    // For a duplicate search to watch it (FingerRegistration::watch) before the first impression.
    EnrolmentSession &session() { return m_session; }

    // Feeds one sample as the reader would (the demonstration and tests). Never fails.
    void offer(const fpsdk::RawSamplePtr &sample);

signals:
    // One impression judged; kept/wanted give the progress ("2/3").
    void impressionJudged(const enrolment::Impression &impression, enrolment::EnrolmentSession::Outcome outcome,
                          const QString &reason, int kept, int wanted);
    void completed();
    void failed(const QString &reason);

private:
    void onDisconnected(const QString &serial);

    QPointer<fpsdk::ReaderDevices> m_devices;
    QPointer<fpsdk::ReaderDevice> m_reader;
    int m_finger;
    EnrolmentSession m_session;
    bool m_running = false;
};

} // namespace enrolment
