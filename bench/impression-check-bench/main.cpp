// impression-check-bench [--verbose] [--synthetic N] SETDIR...
//
// Judges every impression of the real sample sets (FINGER_IMPRESSION.png in each SETDIR) and of
// N synthetic fingers (seeds 201.., impressions 1-4; 20 by default) as registration does
// (ImpressionCheck) and extracts it as the kiosk does (conversion, then a verification
// template), and does the same with pictures that hold no finger (noise, photo-like pictures,
// printed text, parallel stripes, rings) at readers' sizes. Prints per set how many genuine
// impressions registration refused (by reason) and how many gave the kiosk no template, the
// same for the middle 200 x 200 pixels of every real impression (a finger placed partly), then
// each picture without a finger with its verdicts, and summary lines:
//   genuine: refused_at_registration=R/N no_kiosk_template=K/N
//   partial: refused_at_registration=R/N no_kiosk_template=K/N
//   non-finger: accepted_at_registration=A/M kiosk_template=T/M
// --verbose lists every refused genuine impression with its reason; --measures prints the
// ridge pattern's measures of every picture (one line each, for choosing the bars).
#include "enrolment/ImpressionCheck.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/ImageFilters.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/RidgePattern.h"
#include "fingerprint/sdk/SampleAnalysis.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "fp-synth/HostilePictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <functional>

namespace {

// Set once by main from --measures, before the first picture is judged, and read by printMeasures.
bool showMeasures = false;

// Converts the picture again for itself, independently of judge(). A picture the conversion
// refuses gets no line.
void printMeasures(const QString &name, const fpsdk::RawSample &raw)
{
    fpsdk::Sample sample;
    // The flag is tested first, so without --measures the short circuit spares the second
    // conversion.
    if (!showMeasures || !fpsdk::isOk(fpsdk::RawSampleProcessor().convert(raw, sample)))
        return;
    // Used below without a null check, so a successful conversion has to leave an analysis on the
    // sample. It also must not be used once sample is gone.
    const fpsdk::SampleAnalysis *analysis = sample.analysis();
    const fpsdk::RidgePattern m = fpsdk::RidgePattern::measure(fpsdk::ImageFilters::localNormalize(sample.image(), 7),
                                                               analysis->field, analysis->area);
    std::printf("measures %-30s blocks=%4d flow=%.3f periodic=%.3f low=%.3f straightness=%.3f spread=%.3f %s\n",
                qPrintable(name), m.blocks, m.flowContinuity, m.periodic, m.lowFrequency, m.straightness, m.periodSpread,
                m.isFinger() ? "finger" : "NOT");
}

// The two outcomes for one picture. They are independent: registration can accept a picture that
// gives the kiosk no template, and the other way round.
struct Verdicts
{
    enrolment::Impression registration;
    fpsdk::Status kiosk = fpsdk::Status::Ok;
};

// Runs the same raw picture through both paths. The kiosk status is the conversion's failure if
// there is one, otherwise the result of the extraction. The template itself is dropped, as only
// the status is tallied.
Verdicts judge(const fpsdk::RawSample &raw)
{
    Verdicts v;
    v.registration = enrolment::ImpressionCheck::check(raw, 1);
    fpsdk::Sample sample;
    fpsdk::Template extracted;
    v.kiosk = fpsdk::RawSampleProcessor().convert(raw, sample);
    if (fpsdk::isOk(v.kiosk))
        v.kiosk = fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Verification, extracted);
    return v;
}

// Keeps the text before the first colon, so reasons that differ only in the details after it fall
// under one key in Tally. A reason such as "too small: 40 mm2" would become "too small"; one
// without a colon is kept whole.
QString reasonHead(const QString &reason)
{
    return reason.section(QLatin1Char(':'), 0, 0);
}

// Counts verdicts for one group of pictures. One picture can raise both refused and noTemplate, so
// the two must not be added together; each is at most pictures.
struct Tally
{
    int pictures = 0, refused = 0, noTemplate = 0;
    QMap<QString, int> reasons;

    // The counting is the same with or without verbose. The name is used only for the verbose
    // line, which is why callers that pass false can leave it empty.
    void add(const QString &name, const Verdicts &v, bool verbose)
    {
        ++pictures;
        if (!v.registration.accepted) {
            ++refused;
            // The map creates a missing key with 0, so the first refusal for a reason gives 1. The
            // counts over all reasons add up to refused.
            ++reasons[reasonHead(v.registration.reason)];
        }
        if (!fpsdk::isOk(v.kiosk))
            ++noTemplate;
        if (verbose && (!v.registration.accepted || !fpsdk::isOk(v.kiosk)))
            std::printf("  %s: registration %s (quality %d, %d minutiae, %.0f mm2); kiosk %s\n", qPrintable(name),
                        v.registration.accepted ? "accepted" : qPrintable(v.registration.reason), v.registration.quality,
                        v.registration.minutiae, v.registration.areaMm2, fpsdk::statusText(v.kiosk));
    }
    void print(const QString &label) const
    {
        QStringList parts;
        // QMap iterates in key order, so reasons come out sorted by text and not by frequency, for
        // example "blurred 2, too small 3". With no refusals the brackets are empty.
        for (auto r = reasons.cbegin(); r != reasons.cend(); ++r)
            parts << QStringLiteral("%1 %2").arg(r.key()).arg(r.value());
        std::printf("%-24s %3d impressions: refused_at_registration=%d (%s) no_kiosk_template=%d\n", qPrintable(label),
                    pictures, refused, qPrintable(parts.join(QStringLiteral(", "))), noTemplate);
    }
};

// A finger placed with only part of it on the reader: the middle of a picture, side x side
// pixels (200: 103 mm2 of picture, about 75 mm2 of finger area after its border).
constexpr int kPartialSide = 200;
fpsdk::GreyImage centre(const fpsdk::GreyImage &image, int side)
{
    fpsdk::GreyImage part(side, side);
    // For a 388 x 374 picture and side 200 this gives x0 = 94 and y0 = 87, so columns 94 to 293
    // and rows 87 to 286 are copied. An odd remainder leaves the extra pixel on the right or
    // bottom. The picture has to be at least side pixels each way for the window to lie inside it.
    const int x0 = (image.width - side) / 2, y0 = (image.height - side) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            part.at(x, y) = image.at(x0 + x, y0 + y);
    return part;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll both tests for the flag and takes it out of the list. All options have to be gone
    // before the loop below, which treats whatever is left as a set directory.
    const bool verbose = args.removeAll(QStringLiteral("--verbose")) > 0;
    showMeasures = args.removeAll(QStringLiteral("--measures")) > 0;
    int synthetic = 20;
    const qsizetype at = args.indexOf(QStringLiteral("--synthetic"));
    if (at >= 0 && at + 1 < args.size()) {
        // toInt gives 0 for text that is not a number, and the seed loop then runs zero times, as
        // it does for a negative count.
        synthetic = args.at(at + 1).toInt();
        args.remove(at, 2);
    }
    // At least one directory is required, even when only the synthetic fingers are of interest.
    if (args.isEmpty()) {
        std::fprintf(stderr, "Usage: impression-check-bench [--verbose] [--measures] [--synthetic N] SETDIR...\n");
        return 2;
    }

    // genuine gathers the whole real impressions of all sets and the synthetic ones, while partial
    // gathers only the centres of the real ones. Each directory also has its own tally, printed
    // when it is done.
    Tally genuine, partial;
    for (const QString &dir : std::as_const(args)) {
        Tally set;
        for (int finger = 101; finger <= 110; ++finger)
            for (int k = 1; k <= 8; ++k) {
                const QString png = QStringLiteral("%1/%2_%3.png").arg(dir).arg(finger).arg(k);
                fpsdk::RawSample raw;
                // Absent or unreadable files are left out of every count, so an incomplete set
                // lowers N instead of raising the refusals. A full set gives 10 x 8 = 80
                // impressions.
                if (!QFileInfo::exists(png) || !fpsdk::isOk(fpsdk::RawSample::fromFile(png, 500, raw)))
                    continue;
                const Verdicts v = judge(raw);
                printMeasures(QDir(dir).dirName() + QLatin1Char('/') + QFileInfo(png).fileName(), raw);
                set.add(QFileInfo(png).fileName(), v, verbose);
                // Passes false because set.add has already listed this impression if it was
                // refused.
                genuine.add({}, v, false);
                // The centre is judged afresh as a picture of its own and kept out of genuine, so
                // partial placements do not worsen that rate.
                partial.add(QStringLiteral("%1/%2 centre").arg(QDir(dir).dirName(), QFileInfo(png).fileName()),
                            judge(fpsdk::RawSample(centre(raw.image(), kPartialSide), 500)), verbose);
            }
        set.print(QDir(dir).dirName());
    }
    partial.print(QStringLiteral("real, centre %1 px").arg(kPartialSide));
    Tally synth;
    for (int seed = 201; seed < 201 + synthetic; ++seed) {
        // Computed once per seed and shared by the four impressions, so they are of the same
        // finger. The default of 20 covers seeds 201 to 220, which makes 80 pictures.
        const fpsdk::FloatGrid master = fpsynth::FingerprintSynthesizer::masterField(std::uint64_t(seed));
        for (int k = 1; k <= 4; ++k) {
            const fpsdk::RawSample raw(fpsynth::FingerprintSynthesizer::impression(master, std::uint64_t(seed), k), 500);
            const Verdicts v = judge(raw);
            printMeasures(QStringLiteral("synthetic %1_%2").arg(seed).arg(k), raw);
            synth.add(QStringLiteral("synthetic %1_%2").arg(seed).arg(k), v, verbose);
            genuine.add({}, v, false);
        }
    }
    synth.print(QStringLiteral("synthetic"));

    using fpsynth::HostilePictures;
    struct Picture
    {
        QString name;
        std::function<fpsdk::GreyImage(int, int)> make;
    };
    // Each maker takes the size as arguments, so the 12 entries run at each of the three sizes
    // below, giving 36 pictures. A new entry adds three to the total.
    const QList<Picture> pictures = {
        {QStringLiteral("noise"), [](int w, int h) { return HostilePictures::noise(w, h, 1); }},
        {QStringLiteral("noise seed 2"), [](int w, int h) { return HostilePictures::noise(w, h, 2); }},
        {QStringLiteral("photo"), [](int w, int h) { return HostilePictures::photo(w, h, 4); }},
        {QStringLiteral("photo seed 5"), [](int w, int h) { return HostilePictures::photo(w, h, 5); }},
        {QStringLiteral("text stroke 2"), [](int w, int h) { return HostilePictures::text(w, h, 1, 2); }},
        {QStringLiteral("text stroke 3"), [](int w, int h) { return HostilePictures::text(w, h, 2, 3); }},
        {QStringLiteral("text stroke 4"), [](int w, int h) { return HostilePictures::text(w, h, 3, 4); }},
        {QStringLiteral("text stroke 6"), [](int w, int h) { return HostilePictures::text(w, h, 4, 6); }},
        {QStringLiteral("stripes 6 px 0 deg"), [](int w, int h) { return HostilePictures::stripes(w, h, 6, 0); }},
        {QStringLiteral("stripes 9 px 30 deg"), [](int w, int h) { return HostilePictures::stripes(w, h, 9, 30); }},
        {QStringLiteral("stripes 12 px 100 deg"), [](int w, int h) { return HostilePictures::stripes(w, h, 12, 100); }},
        {QStringLiteral("rings"), [](int w, int h) { return HostilePictures::rings(w, h); }},
    };
    Tally hostile;
    for (const QSize size : {QSize(388, 374), QSize(300, 300), QSize(256, 360)}) {
        for (const Picture &p : pictures) {
            const fpsdk::RawSample raw(p.make(size.width(), size.height()), 500);
            const Verdicts v = judge(raw);
            printMeasures(QStringLiteral("%1 %2x%3").arg(p.name).arg(size.width()).arg(size.height()), raw);
            hostile.add({}, v, false);
            // Printed for every picture, with or without --verbose. The capitals mark the unwanted
            // outcomes, ACCEPTED and TEMPLATE, so they stand out among the refusals.
            std::printf("%-22s %dx%d: registration %s (quality %d, %d minutiae, %.0f mm2); kiosk %s\n", qPrintable(p.name),
                        size.width(), size.height(),
                        v.registration.accepted ? "ACCEPTED" : qPrintable(QStringLiteral("refused: ") + v.registration.reason),
                        v.registration.quality, v.registration.minutiae, v.registration.areaMm2,
                        fpsdk::isOk(v.kiosk) ? "TEMPLATE" : fpsdk::statusText(v.kiosk));
        }
    }
    std::printf("genuine: refused_at_registration=%d/%d no_kiosk_template=%d/%d (real and synthetic)\n", genuine.refused,
                genuine.pictures, genuine.noTemplate, genuine.pictures);
    std::printf("partial: refused_at_registration=%d/%d no_kiosk_template=%d/%d (centres of the real ones)\n", partial.refused,
                partial.pictures, partial.noTemplate, partial.pictures);
    // Tally counts refusals, while this line reports what got through, hence the subtractions: 34
    // refused out of 36 prints 2/36. Lower is better here, as in the two lines above.
    std::printf("non-finger: accepted_at_registration=%d/%d kiosk_template=%d/%d\n", hostile.pictures - hostile.refused,
                hostile.pictures, hostile.pictures - hostile.noTemplate, hostile.pictures);
    // The exit code is 0 whatever the rates are, so a script has to read the summary lines to
    // judge a run.
    return 0;
}
