#pragma once

#include "fingerprint/sdk/RawSample.h"
#include "fingerprint/sdk/Template.h"

#include <QImage>
#include <QString>

namespace enrolment {

// One impression as the registration judged it: its template, the reader's picture, the
// engine's measures behind the judgement, and the reason a person can act on when it is refused.
struct Impression
{
    bool accepted = false;
    QString reason;           // empty when accepted
    int quality = 0;          // 0..100: the weakest of the finger area, the minutiae and the contrast
    double areaMm2 = 0;       // finger area found by the engine
    int minutiae = 0;         // minutiae extracted
    int meanMinutiaQuality = 0;
    double contrast = 0;      // spread of grey inside the finger area (standard deviation, 0..127)
    fpsdk::Template fingerTemplate;
    QImage picture;           // the reader's picture, as the engine received it (null without one)
};

// Judges impressions offered for registration from the engine's own measures. Never fails:
// a sample it cannot use comes back refused with its reason, among them a picture whose texture
// is no finger's ridges (noise, a photo, text, stripes: "not a fingerprint: ...").
class ImpressionCheck
{
public:
    // finger: the ISO/IEC 19794-2 position written into the template's record (0 when unknown).
    static Impression check(const fpsdk::RawSample &raw, int finger = 0);
    // What a reader delivering no picture (the finger lifted before the capture ended) is told.
    static Impression missing();

    // The least a registered impression must show; chosen on the real sample sets so that an
    // ordinary impression passes and a partial, light or smeared one is asked for again.
    static constexpr double kMinAreaMm2 = 60.0;
    static constexpr int kMinMinutiae = 14;
    static constexpr double kMinContrast = 18.0;
};

} // namespace enrolment
