#include "DemoFingerprints.h"

#include "DemoFinger.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Sample.h"
#include "fingerprint/sdk/Template.h"
#include "fp-synth/FingerprintSynthesizer.h"

QByteArrayList demoFingerprintRecords(const QString &empNum)
{
    QByteArrayList records;
    const std::uint64_t seed = DemoFinger::seedForEmployee(empNum);
    const fpsdk::FloatGrid master = fpsynth::FingerprintSynthesizer::masterField(seed);
    fpsdk::RawSampleProcessor processor;
    fpsdk::FeatureExtractor extractor;
    for (int impression : DemoFinger::kRegisteredImpressions) {
        const fpsdk::RawSample raw(fpsynth::FingerprintSynthesizer::impression(master, seed, impression), 500);
        fpsdk::Sample sample;
        fpsdk::Template registered;
        if (!fpsdk::isOk(processor.convert(raw, sample))
            || !fpsdk::isOk(extractor.extract(sample, fpsdk::FeatureExtractor::Enrollment, registered))
            || registered.isEmpty())
            continue;
        records << registered.exportBytes();
    }
    return records;
}
