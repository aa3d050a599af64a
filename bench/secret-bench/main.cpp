// secret-bench: how many copies of the database password a connected process holds. Opens the
// database as the kiosk does (its settings and password file, the reconnecting server session),
// runs one statement, then searches its own writable memory for the password in UTF-8 and in
// UTF-16 and prints each place found. The password must be one that no other text of the process
// holds (see run). DTR_SECRET_BENCH_DATABASE names the database (default "postgres").
#include "database/DatabaseOpener.h"
#include "startup/SettingsLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Region
{
    const char *begin;
    const char *end;
    QByteArray name;
};

// The process's writable memory (heap, stacks, anonymous mappings, the libraries' data).
QList<Region> writableRegions()
{
    QList<Region> regions;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return regions;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields.at(1).startsWith("rw"))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        const auto begin = reinterpret_cast<const char *>(quintptr(range.at(0).toULongLong(nullptr, 16)));
        const auto end = reinterpret_cast<const char *>(quintptr(range.at(1).toULongLong(nullptr, 16)));
        const QByteArray name = fields.size() > 5 ? fields.at(5) : QByteArray("[anonymous]");
        if (name == "[vvar]" || name == "[vsyscall]" || name == "[vdso]")
            continue;
        regions.append({begin, end, name});
    }
    return regions;
}

// Every place holding needle, but the needles' own buffers.
int count(const char *label, const QByteArray &needle, const QList<const char *> &skip, const QList<Region> &regions)
{
    int found = 0;
    for (const Region &region : regions) {
        const char *at = region.begin;
        while (at < region.end) {
            const void *hit = ::memmem(at, size_t(region.end - at), needle.constData(), size_t(needle.size()));
            if (!hit)
                break;
            const char *place = static_cast<const char *>(hit);
            if (!skip.contains(place)) {
                ++found;
                // What precedes it tells whose it is (a key of a connection string, a structure's field).
                QByteArray before;
                for (const char *c = std::max(region.begin, place - 40); c < place; ++c)
                    before += (*c >= 0x20 && *c < 0x7f) ? *c : '.';
                std::printf("  %s at %p in %s, after \"%s\"\n", label, static_cast<const void *>(place),
                            region.name.constData(), before.constData());
            }
            at = place + 1;
        }
    }
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const SettingsLoadResult loaded = loadStartupSettings(QCoreApplication::arguments());
    if (!loaded.ok()) {
        std::fprintf(stderr, "secret-bench: %s\n", qPrintable(loaded.error));
        return 2;
    }
    const DatabaseSettings &settings = loaded.settings.database;
    if (settings.password.size() < 12) {
        std::fprintf(stderr, "secret-bench: give a password file with a unique password of 12 characters or more\n");
        return 2;
    }
    DatabaseOpener opener(settings, QSysInfo::machineHostName());
    auto opened = opener.open(settings.server, settings.user,
                              qEnvironmentVariable("DTR_SECRET_BENCH_DATABASE", QStringLiteral("postgres")),
                              settings.password);
    if (!opened.ok()) {
        std::fprintf(stderr, "secret-bench: %s\n", qPrintable(opened.status.description()));
        return 1;
    }
    if (!opened.value->query(QStringLiteral("SELECT 1"), {}).ok()) {
        std::fprintf(stderr, "secret-bench: the statement failed\n");
        return 1;
    }

    // The needles are copies too: their own buffers are not counted.
    const QByteArray utf8 = settings.password.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char *>(settings.password.utf16()),
                           settings.password.size() * qsizetype(sizeof(char16_t)));
    const QList<const char *> needles{utf8.constData(), utf16.constData()};
    const QList<Region> regions = writableRegions();
    std::printf("while connected:\n");
    const int inUtf8 = count("UTF-8 ", utf8, needles, regions);
    const int inUtf16 = count("UTF-16", utf16, needles, regions);
    std::printf("password copies: %d in UTF-8, %d in UTF-16, %d in all\n", inUtf8, inUtf16, inUtf8 + inUtf16);
    return 0;
}
