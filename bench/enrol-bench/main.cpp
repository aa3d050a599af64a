// enrol-bench: what registration does to the kiosk's decisions, on the real sample sets, and how
// long the search for a finger registered twice takes in a large company.
//
//   build/bin/enrol-bench [--employees N] SETDIR...
//
// Each finger is registered from its impressions 1-3 (as records, read back as the kiosk reads
// them) and probed with impressions 4-8 as the kiosk compares: a probe is accepted when it
// matches any stored row of the finger. Printed per set and pooled, for three stored rows and
// for one (impression 1 alone):
//   frr   false rejections per kiosk attempt (genuine probes not accepted)
//   far   impostor acceptances per kiosk attempt (probes of every other finger of all sets
//         against all the rows of a registered finger)
// then the registration's own figures: impressions refused by the checks, registrations whose
// impressions disagree, and the duplicate search (the same finger registered again from
// impressions 4-6: found or missed; different fingers: false duplicates), and finally the time
// from the last impression to the stored rows with N employees (10,000) of two fingers each,
// three rows a finger, in a real SQLite file, on one core.
#include "database/admin/SqlPayrollAdministration.h"
#include "privacy/TemplateProtection.h"
#include "database/embedded/EmbeddedConnection.h"
#include "enrolment/DuplicateSearch.h"
#include "enrolment/EnrolmentSession.h"
#include "enrolment/FingerRegistration.h"
#include "enrolment/ImpressionCheck.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

struct Finger
{
    QString set;
    int id = 0;
    QList<fpsdk::Template> rows;    // impressions 1-3, through their record bytes
    QList<fpsdk::Template> again;   // impressions 4-6 as a second registration would take them
    QList<fpsdk::Template> probes;  // impressions 4-8 as the kiosk extracts them
    int refused = 0;
    QMap<QString, int> reasons;
    bool disagrees = false;
};

fpsdk::Template throughRecord(const fpsdk::Template &t)
{
    fpsdk::Template read;
    if (t.isEmpty() || !fpsdk::isOk(read.importBytes(t.exportBytes())))
        return {};
    return read;
}

fpsdk::Template verificationTemplate(const QString &png)
{
    fpsdk::RawSample raw;
    fpsdk::Sample sample;
    fpsdk::Template t;
    if (fpsdk::isOk(fpsdk::RawSample::fromFile(png, 500, raw)) && fpsdk::isOk(fpsdk::RawSampleProcessor().convert(raw, sample)))
        fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Verification, t);
    return t;
}

QList<Finger> loadSet(const QString &dir)
{
    QList<Finger> fingers;
    const QString set = QDir(dir).dirName();
    for (int id = 101; id <= 110; ++id) {
        Finger f;
        f.set = set;
        f.id = id;
        enrolment::EnrolmentSession session(3);
        for (int k = 1; k <= 8; ++k) {
            const QString png = QStringLiteral("%1/%2_%3.png").arg(dir).arg(id).arg(k);
            if (!QFileInfo::exists(png))
                continue;
            fpsdk::RawSample raw;
            fpsdk::RawSample::fromFile(png, 500, raw);
            const enrolment::Impression impression = enrolment::ImpressionCheck::check(raw, 1);
            if (k <= 3) {
                if (!impression.accepted) {
                    ++f.refused;
                    ++f.reasons[impression.reason.section(QLatin1Char(':'), 0, 0)];
                } else if (session.offer(impression) != enrolment::EnrolmentSession::Outcome::Accepted) {
                    f.disagrees = true;
                }
                f.rows << throughRecord(impression.fingerTemplate);
            } else {
                f.probes << verificationTemplate(png);
                if (k <= 6)
                    f.again << impression.fingerTemplate;
            }
        }
        if (!f.rows.isEmpty())
            fingers << f;
    }
    return fingers;
}

struct Rates
{
    long genuine = 0, rejected = 0, impostor = 0, accepted = 0;
};

bool acceptedBy(const QList<fpsdk::Template> &rows, const fpsdk::Template &probe, int storedRows)
{
    const fpsdk::Verifier verifier;
    for (int i = 0; i < storedRows && i < rows.size(); ++i) {
        if (verifier.compare(rows.at(i), probe).match)
            return true;
    }
    return false;
}

void printRates(const char *label, const Rates &three, const Rates &one)
{
    auto pct = [](long n, long of) { return of ? 100.0 * double(n) / double(of) : 0.0; };
    std::printf("%-14s 3 rows: frr=%.2f%% (%ld/%ld) far=%.4f%% (%ld/%ld) | 1 row: frr=%.2f%% (%ld/%ld) far=%.4f%% (%ld/%ld)\n",
                label, pct(three.rejected, three.genuine), three.rejected, three.genuine, pct(three.accepted, three.impostor),
                three.accepted, three.impostor, pct(one.rejected, one.genuine), one.rejected, one.genuine,
                pct(one.accepted, one.impostor), one.accepted, one.impostor);
}

// The process's processor time, every core's together: on a shared machine the wall time says
// little, and the search shares its work among the cores.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A registered finger unlike the real ones it is made from: turned, moved and thinned a little.
QByteArray variant(const fpsdk::Template &source, QRandomGenerator &random)
{
    fpsdk::MinutiaeSet set = source.minutiae();
    const double turn = (random.bounded(60) - 30) * M_PI / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    const double cx = set.width / 2.0, cy = set.height / 2.0;
    const int dx = random.bounded(21) - 10, dy = random.bounded(21) - 10;
    std::vector<fpsdk::Minutia> kept;
    for (fpsdk::Minutia m : set.minutiae) {
        if (random.bounded(10) == 0)
            continue;
        const double x = m.x - cx, y = m.y - cy;
        m.x = int(std::lround(cx + c * x - s * y)) + dx;
        m.y = int(std::lround(cy + s * x + c * y)) + dy;
        m.angle = std::remainder(m.angle + turn, 2 * M_PI);
        if (m.angle < 0)
            m.angle += 2 * M_PI;
        if (m.x >= 0 && m.y >= 0 && m.x < set.width && m.y < set.height)
            kept.push_back(m);
    }
    set.minutiae = kept;
    return fpsdk::Template(set, 1).exportBytes();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int employees = 10000;
    const qsizetype at = args.indexOf(QStringLiteral("--employees"));
    if (at >= 0 && at + 1 < args.size()) {
        employees = args.at(at + 1).toInt();
        args.remove(at, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "Usage: enrol-bench [--employees N] SETDIR...\n");
        return 2;
    }

    QList<Finger> all;
    QMap<QString, QList<int>> bySet;
    for (const QString &dir : args) {
        const QList<Finger> set = loadSet(dir);
        for (const Finger &f : set) {
            bySet[f.set] << int(all.size());
            all << f;
        }
    }
    std::printf("kiosk threshold %.3f, duplicate threshold %.3f; impressions: minimum area %.0f mm2, %d minutiae, contrast %.0f\n",
                fpsdk::Verifier::threshold(), enrolment::DuplicateSearch::threshold(), enrolment::ImpressionCheck::kMinAreaMm2,
                enrolment::ImpressionCheck::kMinMinutiae, enrolment::ImpressionCheck::kMinContrast);

    Rates pooled3, pooled1;
    for (auto set = bySet.cbegin(); set != bySet.cend(); ++set) {
        Rates three, one;
        int refused = 0, disagreeing = 0;
        QMap<QString, int> reasons;
        for (int index : set.value()) {
            const Finger &f = all.at(index);
            refused += f.refused;
            disagreeing += f.disagrees ? 1 : 0;
            for (auto r = f.reasons.cbegin(); r != f.reasons.cend(); ++r)
                reasons[r.key()] += r.value();
            for (const fpsdk::Template &probe : f.probes) {
                ++three.genuine, ++one.genuine;
                three.rejected += acceptedBy(f.rows, probe, 3) ? 0 : 1;
                one.rejected += acceptedBy(f.rows, probe, 1) ? 0 : 1;
            }
            for (int other = 0; other < all.size(); ++other) {
                if (other == index)
                    continue;
                for (const fpsdk::Template &probe : all.at(other).probes) {
                    ++three.impostor, ++one.impostor;
                    three.accepted += acceptedBy(f.rows, probe, 3) ? 1 : 0;
                    one.accepted += acceptedBy(f.rows, probe, 1) ? 1 : 0;
                }
            }
        }
        printRates(qPrintable(set.key()), three, one);
        QString why;
        for (auto r = reasons.cbegin(); r != reasons.cend(); ++r)
            why += QStringLiteral(" %1=%2").arg(r.key()).arg(r.value());
        std::printf("%-14s impressions 1-3 refused: %d of %d%s; fingers whose impressions disagree: %d\n", qPrintable(set.key()),
                    refused, int(set.value().size()) * 3, qPrintable(why), disagreeing);
        for (const Rates *from : {&three, &one}) {
            Rates &to = from == &three ? pooled3 : pooled1;
            to.genuine += from->genuine, to.rejected += from->rejected, to.impostor += from->impostor, to.accepted += from->accepted;
        }
    }
    printRates("pooled", pooled3, pooled1);

    // The duplicate search as registration runs it: every finger registered once (impressions
    // 1-3), then registered again under another number from impressions 4-6.
    {
        QList<PayrollAdministration::RegisteredImpression> registered;
        for (const Finger &f : all)
            for (const fpsdk::Template &t : f.rows)
                if (!t.isEmpty())
                    registered << PayrollAdministration::RegisteredImpression{f.set + QString::number(f.id), 2, t.exportBytes()};
        const enrolment::DuplicateSearch search(registered);
        int found = 0, missed = 0, wrong = 0;
        for (const Finger &f : all) {
            const enrolment::DuplicateSearch::Found hit = search.find(f.again, QStringLiteral("newcomer"));
            if (hit.found && hit.empNum == f.set + QString::number(f.id))
                ++found;
            else if (hit.found)
                ++wrong;
            else
                ++missed;
        }
        // Different fingers only: each finger's second registration with its own first one left out.
        int falseDuplicates = 0;
        for (const Finger &f : all)
            falseDuplicates += search.find(f.again, f.set + QString::number(f.id)).found ? 1 : 0;
        std::printf("duplicates: same finger registered again found %d of %d (missed %d, another finger named %d); "
                    "a new finger taken for another's %d of %d\n",
                    found, int(all.size()), missed, wrong, falseDuplicates, int(all.size()));
    }

    // The time from the last impression to the stored rows, with a large company registered.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payroll.db"));
    auto created = EmbeddedConnection::create(path, QStringLiteral("bench"));
    if (!created.ok()) {
        std::fprintf(stderr, "enrol-bench: %s\n", qPrintable(created.status.description()));
        return 1;
    }
    // The company's fingers are made from every finger but the newcomer's (the sets' first), so that
    // the newcomer's finger is registered nowhere, as in a real company.
    QList<fpsdk::Template> sources;
    for (const Finger &f : all.mid(1))
        for (const fpsdk::Template &t : f.rows)
            if (!t.isEmpty())
                sources << t;
    QRandomGenerator random(14);
    // Stored sealed under a site key, as every new database keeps them: the search opens every row.
    const auto protection = std::make_shared<const TemplateProtection>(QList<TemplateKey>{TemplateKey::generate()});
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = created.value->database();
        db.transaction();
        QSqlQuery employee(db), row(db);
        employee.prepare(QStringLiteral("INSERT INTO tbcMaster (empnum, Lastname, Firstname) VALUES (?, 'Bench', 'Employee')"));
        row.prepare(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, ?, ?)"));
        for (int e = 0; e <= employees; ++e) {
            const QString empNum = QString::number(100000 + e);
            employee.addBindValue(empNum);
            employee.exec();
            for (int finger = 2; finger <= 7 && e < employees; finger += 5) {
                for (int k = 0; k < 3; ++k) {
                    row.addBindValue(empNum);
                    row.addBindValue(finger);
                    row.addBindValue(protection->seal(empNum, finger,
                                                      variant(sources.at(random.bounded(int(sources.size()))), random)));
                    row.exec();
                }
            }
        }
        db.commit();
    }
    std::printf("company: %d employees x 2 fingers x 3 rows written in %.1f s\n", employees, timer.elapsed() / 1000.0);

    SqlPayrollAdministration admin(*created.value, DatabaseSettings::Kind::Embedded);
    admin.setTemplateProtection(protection);
    const QString newcomer = QString::number(100000 + employees);
    enrolment::FingerRegistration registration(admin, newcomer, 2);
    timer.restart();
    double cpu = cpuSeconds();
    const DbStatus prepared = registration.prepare();
    const double prepareS = timer.elapsed() / 1000.0, prepareCpu = cpuSeconds() - cpu;
    // The newcomer's finger: the sets' first.
    enrolment::EnrolmentSession session(3);
    const Finger &first = all.first();
    for (int k = 1; k <= 3; ++k) {
        fpsdk::RawSample raw;
        fpsdk::RawSample::fromFile(QStringLiteral("%1/%2_%3.png").arg(args.first()).arg(first.id).arg(k), 500, raw);
        session.offer(enrolment::ImpressionCheck::check(raw, 2));
    }
    timer.restart();
    cpu = cpuSeconds();
    enrolment::FingerRegistration::Result stored = registration.store(session);
    const double storeS = timer.elapsed() / 1000.0, storeCpu = cpuSeconds() - cpu;
    std::printf("registration among %d registered rows, %u cores: read and prepared before the first impression "
                "%.2f s wall (%.2f s cpu, %s); last impression to stored rows %.3f s wall (%.3f s cpu, %s; "
                "%d of %d fingers compared in full)\n",
                employees * 6, std::max(1u, std::thread::hardware_concurrency()), prepareS, prepareCpu,
                prepared.ok() ? "ok" : qPrintable(prepared.description()), storeS, storeCpu, stored.status.ok() ? "stored" : qPrintable(stored.status.description()),
                registration.search() ? registration.search()->lastShortlisted() : 0,
                registration.search() ? registration.search()->size() : 0);
    return 0;
}
