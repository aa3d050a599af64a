#pragma once

#include "fingerprint/devices/DeviceBackend.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Sample.h"
#include "fingerprint/sdk/Template.h"
#include "fingerprint/sdk/Verifier.h"
#include "kiosk/FingerprintHost.h"
#include "kiosk/ReaderLink.h"

#include <QObject>
#include <memory>

class TemplateProtection;
class TimeKeepingDatabase;

// The kiosk's link to the fingerprint reader and the verification of each
// finger against the registered fingerprints of the employee in the number box.
// Everything runs on the window's thread. Between stored templates the window's
// pending events run, so a further finger may be verified nested inside this
// one: the working objects are owned values or shared pointers, never raw
// pointers that a nested run could free.
class FingerprintReaderLink : public QObject, public ReaderLink
{
    Q_OBJECT
public:
    // protection opens sealed rows; without it only plain rows verify.
    FingerprintReaderLink(FingerprintHost &host, TimeKeepingDatabase &database, fpsdk::DeviceBackend &backend,
                          std::shared_ptr<const TemplateProtection> protection = {});
    ~FingerprintReaderLink() override;

    void OpenFP() override;
    Status SubscribeFP() override;

    void myDevices_DeviceConnected(const QString &serNum);
    void myDevices_DeviceDisconnected(const QString &serNum);
    void curdev_SampleAcquired(fpsdk::RawSamplePtr pRawSample);
    void doVerifyFinger();
    void doExtractFeatures(int Ttype);
    // Compares the latest template with the registered fingerprints of empNum.
    void VerifyFingerPrint(const QString &empNum);

    bool MatchFound() const { return m_matchFound; }
    fpsdk::ReaderDevice *currentReader() const { return m_reader; }
    fpsdk::ReaderDevices *devices() const { return m_devices.get(); }

private:
    FingerprintHost &m_host;
    TimeKeepingDatabase &m_database;
    fpsdk::DeviceBackend &m_backend;
    std::shared_ptr<const TemplateProtection> m_protection;

    std::unique_ptr<fpsdk::ReaderDevices> m_devices;
    fpsdk::ReaderDevice *m_reader = nullptr;   // owned by m_devices, which lives as long as this link

    fpsdk::RawSamplePtr m_rawSample;
    std::unique_ptr<fpsdk::RawSampleProcessor> m_sampleProcessor;
    std::shared_ptr<fpsdk::Sample> m_sample;
    std::unique_ptr<fpsdk::FeatureExtractor> m_extractor;
    std::shared_ptr<const fpsdk::Template> m_template;  // the verification template of the latest sample
    std::shared_ptr<fpsdk::Template> m_registered;
    std::shared_ptr<fpsdk::Verifier> m_verifier;
    bool m_matchFound = false;
    QString m_refusal; // why the last finger was refused, for the refused-attempt record
};
