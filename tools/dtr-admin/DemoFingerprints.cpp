/*
 * Synthesizes an impression of each registered demo finger from a seed set by employee number and
 * finger, and turns it into a registration record.
 */
#include "dtr-admin/DemoFingerprints.h"

#include "dtr-admin/FingerEnrolment.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fp-synth/FingerprintSynthesizer.h"

QByteArrayList demoFingerprintRecords(const QString &empNum)
{
    QByteArrayList records;
    for (int finger : DemoFinger::kRegisteredFingers) {
        const std::uint64_t seed = DemoFinger::seedForEmployee(empNum, finger);
        const fpsdk::RawSample raw(fpsynth::FingerprintSynthesizer::impression(seed, DemoFinger::kRegisteredImpression),
                                   500);
        const DbResult<QByteArray> record = enrolmentRecord(raw);
        // A finger that yields no record is left out, so the list may be shorter than
        // kRegisteredFingers.
        if (record.ok())
            records << record.value;
    }
    return records;
}
