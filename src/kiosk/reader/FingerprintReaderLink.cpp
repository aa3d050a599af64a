/*
 * Carries a finger from the reader to a decision: OpenFP picks the reader, SubscribeFP starts its
 * samples, and each sample is converted, turned into a template and compared with the employee's
 * stored ones. The steps hand over through members, each step clearing what it cannot produce, so
 * a failure early on ends as a refusal. VerifyFingerPrint leaves its result in m_matchFound and
 * m_refusal, and doVerifyFinger reports it to the host. OpenFP has to run before SubscribeFP.
 */
#include "kiosk/reader/FingerprintReaderLink.h"

#include "database/TimeKeepingDatabase.h"
#include "logging/LogCategories.h"
#include "privacy/TemplateProtection.h"

namespace {
const QString kDeviceDisconnected = QStringLiteral("Device disconnected. Check connection.");
// Also used as a sign: doVerifyFinger compares the host's caption with this exact text.
// kVerificationError differs from it only by the exclamation mark, so the two must not be merged.
const QString kNoRegistered = QStringLiteral("No registered fingerprint found!");
const QString kMismatch = QStringLiteral("Fingerprint do not match with the employee's registered fingerprint!");
const QString kVerificationError = QStringLiteral("No registered fingerprint found");
constexpr int kSubscribePriority = 2;
constexpr int kVerificationTemplate = 2;
} // namespace

FingerprintReaderLink::FingerprintReaderLink(FingerprintHost &host, TimeKeepingDatabase &database,
                                             fpsdk::DeviceBackend &backend,
                                             std::shared_ptr<const TemplateProtection> protection)
    : m_host(host), m_database(database), m_backend(backend), m_protection(std::move(protection))
{
}

FingerprintReaderLink::~FingerprintReaderLink() = default;

// Without a reader the program goes on: the host is told and nothing is returned or thrown.
void FingerprintReaderLink::OpenFP()
{
    fpsdk::DevicesCreateResult created = m_backend.createDevices();
    if (!created.devices) {
        const QString reason = created.error.isEmpty() ? QStringLiteral("The fingerprint reader service is not available.")
                                                       : created.error;
        // The journal first: the status line soon says only "Device disconnected".
        qCWarning(lcReader).noquote() << reason;
        m_host.showAlert(reason);
        m_host.readerStateChanged(QStringLiteral("disconnected"), QString());
        return;
    }
    // Kept in a member because the device signals connected below come from this object for as
    // long as it lives.
    m_devices = std::move(created.devices);
    connect(m_devices.get(), &fpsdk::ReaderDevices::DeviceConnected, this,
            &FingerprintReaderLink::myDevices_DeviceConnected);
    connect(m_devices.get(), &fpsdk::ReaderDevices::DeviceDisconnected, this,
            &FingerprintReaderLink::myDevices_DeviceDisconnected);
    if (m_devices->count() != 0) {
        // Items are counted from 1, so this is the first reader. It can be null even though the
        // count is not 0, which is reported as disconnected.
        m_reader = m_devices->item(1);
        m_host.readerStateChanged(m_reader ? QStringLiteral("connected") : QStringLiteral("disconnected"),
                                  m_reader ? m_reader->serialNumber() : QString());
        if (!m_reader) {
            qCWarning(lcReader) << "The first fingerprint reader cannot be opened.";
            m_host.showAlert(QStringLiteral("The first fingerprint reader cannot be opened."));
        }
    } else {
        m_host.readerStateChanged(QStringLiteral("disconnected"), QString());
        qCWarning(lcReader) << "No fingerprint reader is attached.";
    }
}

// A missing reader is shown to the user but returned as success; failure means that a reader is
// there and would not subscribe.
Status FingerprintReaderLink::SubscribeFP()
{
    if (!m_reader) {
        m_host.showAlert(kDeviceDisconnected);
        return Status::success();
    }
    // A repeated call adds no second connection, which would run the verification twice for each
    // finger. It is made before subscribing so that the first sample already has a receiver.
    connect(m_reader, &fpsdk::ReaderDevice::SampleAcquired, this, &FingerprintReaderLink::curdev_SampleAcquired,
            Qt::UniqueConnection);
    const fpsdk::Status status = m_reader->subscribe(kSubscribePriority, m_host.subscriberWindow());
    if (!fpsdk::isOk(status))
        return Status::failure(QStringLiteral("The fingerprint reader %1 cannot capture fingerprints (%2).")
                                           .arg(m_reader->serialNumber(), QString::fromLatin1(fpsdk::statusText(status))));
    return Status::success();
}

// Runs for whichever reader the serial number names, without comparing it with m_reader.
void FingerprintReaderLink::myDevices_DeviceConnected(const QString &serNum)
{
    m_host.readerStateChanged(QStringLiteral("connected"), serNum);
    m_host.showAlert(QStringLiteral("DEVICE CONNECTED."));
}

void FingerprintReaderLink::myDevices_DeviceDisconnected(const QString &serNum)
{
    m_host.readerStateChanged(QStringLiteral("disconnected"), serNum);
    m_host.showAlert(QStringLiteral("DEVICE DISCONNECTED."));
}

void FingerprintReaderLink::curdev_SampleAcquired(fpsdk::RawSamplePtr pRawSample)
{
    m_rawSample = std::move(pRawSample);
    if (!m_sampleProcessor)
        m_sampleProcessor = std::make_unique<fpsdk::RawSampleProcessor>();
    // Ends here without a verification, so the host gets neither ProcessVerified nor fingerRefused
    // for this call.
    if (!m_rawSample) {
        m_host.showAlert(QStringLiteral("No raw sample available"));
        return;
    }

    auto converted = std::make_shared<fpsdk::Sample>();
    const fpsdk::Status status = m_sampleProcessor->convert(*m_rawSample, *converted);
    // The conversion's output replaces the sample whatever its status: a failed
    // conversion leaves no sample, so no earlier finger's template is used.
    m_sample = fpsdk::isOk(status) ? converted : nullptr;
    if (fpsdk::isOk(status)) {
        // The picture's size is taken from the host at each sample and set before the picture is
        // asked for.
        const QSize box = m_host.fingerprintPictureSize();
        m_sample->setPictureSetting(1);
        m_sample->setPictureWidth(float(box.width()));
        m_sample->setPictureHeight(float(box.height()));
        m_host.setFingerprintPicture(m_sample->picture());
    } else {
        m_host.showAlert(QStringLiteral("Raw Sample Convert failed"));
    }
    // Both have done their work once the sample exists, and the next finger gets a new processor.
    m_sampleProcessor.reset();
    m_rawSample.reset();
    // Also called after a failed conversion: m_sample is null then, doExtractFeatures clears the
    // template, no comparison can match, and the host still gets its fingerRefused.
    doVerifyFinger();
}

void FingerprintReaderLink::doVerifyFinger()
{
    // Must come before VerifyFingerPrint, which compares m_template. The sample is used up by this
    // step.
    doExtractFeatures(kVerificationTemplate);
    // The number the finger is verified against, read once: the box may change
    // while events run between stored templates.
    const QString verifiedNumber = m_host.employeeNumberText().trimmed();
    VerifyFingerPrint(verifiedNumber);
    if (m_matchFound) {
        // Passes on the number that was verified, not what the box says by now.
        m_host.ProcessVerified(verifiedNumber);
        return;
    }
    // When the caption already says that no finger is registered, that more exact message is left
    // standing.
    if (m_host.statusCaption() != kNoRegistered)
        m_host.showAlert(kMismatch);
    m_host.fingerRefused(verifiedNumber, m_refusal);
}

void FingerprintReaderLink::doExtractFeatures(int Ttype)
{
    if (!m_extractor)
        m_extractor = std::make_unique<fpsdk::FeatureExtractor>();
    if (!m_sample) {
        // Drops the template of an earlier finger, which could otherwise be compared in place of
        // this one.
        m_template.reset();
        m_host.showAlert(QStringLiteral("No sample available"));
        return;
    }
    fpsdk::Template extracted;
    const fpsdk::Status status =
        m_extractor->extract(*m_sample, Ttype, extracted);
    // An empty output leaves no template.
    if (fpsdk::isOk(status) && !extracted.isEmpty())
        m_template = std::make_shared<const fpsdk::Template>(std::move(extracted));
    else
        m_template.reset();
    // Released whether or not the extraction worked, so one sample yields at most one template.
    m_extractor.reset();
    m_sample.reset();
}

void FingerprintReaderLink::VerifyFingerPrint(const QString &empNum)
{
    // Reset first, so each way out of this method counts as a refusal unless a comparison has
    // matched.
    m_matchFound = false;
    bool matched = false;
    // The reason that stands unless a fault replaces it. It also covers an employee without stored
    // fingers and one whose rows were all skipped.
    m_refusal = QStringLiteral("finger not matched");

    const DbResult<DbRecordSet> rows = m_database.fingerPrints(empNum);
    if (!rows.ok()) {
        m_refusal = QStringLiteral("database fault");
        m_host.showAlert(kVerificationError);
        m_registered.reset();
        return;
    }
    // No return is needed: with no rows the loop below does not run.
    if (rows.value.isEmpty())
        m_host.showAlert(kNoRegistered);

    // A negative index means the column is missing. Without FingerPrint the first row ends the
    // search as a fault; without FingerIndex the finger number is taken as 0.
    const int column = rows.value.columnIndex(QStringLiteral("FingerPrint"));
    const int fingerColumn = rows.value.columnIndex(QStringLiteral("FingerIndex"));
    // Stands in when no protection was given, so the loop has one path for both cases. It must be
    // declared outside the loop because the reference below may refer to it.
    const TemplateProtection none;
    const TemplateProtection &protection = m_protection ? *m_protection : none;
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        // Keeps the window responsive between rows. Handlers can run here, so members may have
        // changed when it returns.
        m_host.letPendingEventsRun();

        const QVariant value = rows.value.value(row, column);
        if (column < 0 || value.metaType().id() != QMetaType::QByteArray || value.toByteArray().isEmpty()) {
            // Not a byte string: an error of the verification, which stops the search.
            m_refusal = QStringLiteral("reader fault");
            m_host.showAlert(kVerificationError);
            break;
        }
        const int finger = fingerColumn < 0 ? 0 : rows.value.value(row, fingerColumn).toInt();
        // The employee and finger numbers are passed along with the bytes, so a record is checked
        // against the row it is found in.
        const TemplateProtection::Opening opened = protection.open(empNum, finger, value.toByteArray());
        if (!opened.usable()) {
            // A row that fails authentication (changed, or copied from another employee) is skipped;
            // the employee's other rows still verify.
            qCWarning(lcReader).noquote() << QStringLiteral("A registered finger of employee %1 (finger %2) fails "
                                                            "authentication and is skipped.")
                                                 .arg(empNum)
                                                 .arg(finger);
            continue;
        }
        m_registered = std::make_shared<fpsdk::Template>();
        if (!fpsdk::isOk(m_registered->importBytes(opened.record)))
            break;
        if (!m_verifier)
            m_verifier = std::make_shared<fpsdk::Verifier>();
        // No template came from this finger, so the remaining rows could not match either and the
        // search ends.
        if (!m_template) {
            m_host.showAlert(QStringLiteral("No verification template available"));
            break;
        }
        // Local owners: nothing below lets events run, but the objects stay ours to the end of the comparison.
        const std::shared_ptr<fpsdk::Template> registered = m_registered;
        const std::shared_ptr<fpsdk::Verifier> verifier = m_verifier;
        const std::shared_ptr<const fpsdk::Template> verification = m_template;
        matched = verifier->compare(*registered, *verification).match;
        // Each comparison starts with a new verifier; the local owner keeps this one alive until
        // the end of the round.
        m_verifier.reset();
        // The first match ends the search. Of three rows where the first fails authentication and
        // the second does not match, the third can still set m_matchFound.
        if (matched) {
            m_matchFound = true;
            break;
        }
    }
    // The loop's breaks lead here too, so the stored template is not held after the search.
    m_registered.reset();
}
