/*
 * Runs the privacy commands: recording or withdrawing consent, listing or deleting fingers due for
 * deletion, and sealing stored fingers under a template key. The entry point picks the command,
 * and each worker checks its arguments before it opens a database session of its own. Consent and
 * retention never load the template keys; encrypt, rotate-key and the protection of a new file
 * load a key ring and end in the same sealing step. Results go to out and reasons for failure to
 * err, with the exit code as return value.
 */
#include "dtr-admin/PrivacyCommands.h"

#include "database/DatabaseOpener.h"
#include "database/DbSession.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "privacy/TemplateKeyFile.h"
#include "privacy/TemplateKeyRing.h"

#include <QFileInfo>
#include <QTextStream>

namespace PrivacyCommands {

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be visible in this file only.
const char kUsage[] =
    "  privacy consent EMPNUM [--notice-version V]\n"
    "                                record the employee's consent to registering fingers (notice V, default 1)\n"
    "  privacy withdraw EMPNUM       withdraw it: every registered finger of the employee is removed\n"
    "  privacy consent-required on|off\n"
    "                                register fingers only with consent on record (off: no law asks for it)\n"
    "  privacy retention [--apply] [--days N]\n"
    "                                the fingers due for deletion (employee removed, or no punch for N days,\n"
    "                                default the office setting FingerRetentionDays); --apply deletes them\n"
    "  privacy encrypt               seal every plain stored finger under the template key\n"
    "  privacy rotate-key --new-key-file FILE\n"
    "                                seal every finger under the key of FILE (a new one is made there\n"
    "                                when FILE does not exist); the old key stays TemplateKeyFile until\n"
    "                                it ends; interrupted, run it again\n";

namespace {

constexpr int kBatch = 200;

// Returns the exit code 1, so that a caller can report and leave in one statement.
int failed(QTextStream &err, const QString &reason)
{
    err << "dtr-admin: " << reason << Qt::endl;
    return 1;
}

// Empty for a server, so that loadTemplateKeys gets a file path only when the database is an
// embedded file.
QString embeddedFile(const DatabaseSettings &settings)
{
    return settings.kind == DatabaseSettings::Kind::Embedded ? settings.file : QString();
}

// The step shared by encrypt, rotate-key and protectNewFile. The ring's sealing key decides what
// the fingers end up under, so the callers differ only in the ring they pass.
int seal(const DatabaseSettings &settings, const QString &hostName, const TemplateKeyRing &keys, QTextStream &out,
         QTextStream &err)
{
    // Checked before the session is opened, so a missing key is reported without touching the
    // database.
    if (!keys.protection->canSeal())
        return failed(err, QStringLiteral("No template key: name one (TemplateKeyFile, --template-key-file)."));
    DatabaseOpener opener(settings, hostName);
    auto session = opener.open(settings.server, settings.user, settings.database, settings.password);
    if (!session.ok())
        return failed(err, session.status.description());
    SqlPayrollAdministration admin(*session.value, settings.kind);
    admin.setTemplateProtection(keys.protection);
    int damaged = 0;
    const DbResult<int> sealed = admin.sealTemplates(kBatch, -1, &damaged);
    if (!sealed.ok())
        return failed(err, sealed.status.description());
    // Printed even when some impressions were damaged, since the others have been sealed by then.
    // The key id is shown as eight hexadecimal digits with leading zeros: 0x2a becomes 0000002a.
    out << "sealed " << sealed.value << " stored impressions under key "
        << QStringLiteral("%1").arg(keys.protection->sealingKeyId(), 8, 16, QLatin1Char('0')) << Qt::endl;
    // Damaged impressions turn the result into 1 although the rest is sealed. rotate-key relies on
    // this: it must not announce the new key as sufficient while some impressions are not under
    // it.
    if (damaged > 0)
        return failed(err, QStringLiteral("%1 stored impressions fail authentication or are under a key not given; "
                                          "they were left as they are.")
                               .arg(damaged));
    return 0;
}

// Serves consent, withdraw and consent-required, which each take exactly one value once the
// options are gone: an employee number, or on/off.
int consent(const DatabaseSettings &settings, const QString &hostName, const QString &command, QStringList args,
            QTextStream &out, QTextStream &err)
{
    QString version = QStringLiteral("1");
    // The option is taken out only for consent. After withdraw it stays in args, so "withdraw 12
    // --notice-version 2" has three arguments left and is refused below with 2.
    if (const qsizetype at = args.indexOf(QStringLiteral("--notice-version")); command == QLatin1String("consent") && at >= 0) {
        if (at + 1 >= args.size())
            return 2;
        version = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 1)
        return 2;
    const QString value = args.first();
    // Anything but on or off has to stop here, because the call below treats every value other
    // than "on" as off.
    if (command == QLatin1String("consent-required") && value != QLatin1String("on") && value != QLatin1String("off"))
        return 2;
    DatabaseOpener opener(settings, hostName);
    auto session = opener.open(settings.server, settings.user, settings.database, settings.password);
    if (!session.ok())
        return failed(err, session.status.description());
    SqlPayrollAdministration admin(*session.value, settings.kind);
    if (command == QLatin1String("consent-required")) {
        const DbStatus set = admin.setFingerConsentRequired(value == QLatin1String("on"));
        return set.ok() ? 0 : failed(err, set.description());
    }
    if (command == QLatin1String("consent")) {
        const DbResult<qint64> recorded = admin.recordConsent(value, version);
        if (!recorded.ok())
            return failed(err, recorded.status.description());
        out << "consent " << recorded.value << " of employee " << value << " recorded (notice version " << version.trimmed()
            << ")" << Qt::endl;
        return 0;
    }
    const DbResult<int> withdrawn = admin.withdrawConsent(value);
    if (!withdrawn.ok())
        return failed(err, withdrawn.status.description());
    out << "consent of employee " << value << " withdrawn; " << withdrawn.value << " stored impressions removed" << Qt::endl;
    return 0;
}

// Without --apply it only lists. With it, each listed employee's fingers are deleted just before
// the row is printed, so a failure part way leaves the rows of the earlier deletions on out, with
// the reason on err and no summary.
int retention(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
              QTextStream &err)
{
    const bool apply = args.removeAll(QStringLiteral("--apply")) > 0;
    int days = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--days")); at >= 0) {
        bool ok = false;
        // value() gives an empty string when --days is the last argument; that fails to convert
        // and ends in 2 like any other bad number. 0 is refused as well, because 0 means "not
        // given" further down.
        days = args.value(at + 1).toInt(&ok);
        if (!ok || days <= 0)
            return 2;
        args.remove(at, 2);
    }
    if (!args.isEmpty())
        return 2;
    DatabaseOpener opener(settings, hostName);
    auto session = opener.open(settings.server, settings.user, settings.database, settings.password);
    if (!session.ok())
        return failed(err, session.status.description());
    SqlPayrollAdministration admin(*session.value, settings.kind);
    // No --days on the command line: the office setting decides.
    if (days == 0) {
        const DbResult<int> setting = admin.fingerRetentionDays();
        if (!setting.ok())
            return failed(err, setting.status.description());
        days = setting.value;
    }
    const auto due = admin.fingersDueForDeletion(days, QDateTime::currentDateTime());
    if (!due.ok())
        return failed(err, due.status.description());
    out << "empnum,impressions,reason" << Qt::endl;
    int total = 0;
    for (const auto &d : due.value) {
        int impressions = d.impressions;
        if (apply) {
            const DbResult<int> deleted = admin.deleteDueFingers(d);
            if (!deleted.ok())
                return failed(err, deleted.status.description());
            // The number really deleted replaces the one found by the search, so rows and total
            // report what was done.
            impressions = deleted.value;
        }
        total += impressions;
        out << d.empNum << ',' << impressions << ',' << d.reason << Qt::endl;
    }
    // The summary goes to err, which leaves nothing but the CSV on out for redirecting to a file.
    err << "dtr-admin: " << due.value.size() << " employees, " << total << " stored impressions "
        << (apply ? "deleted" : "due (--apply deletes them)") << Qt::endl;
    return 0;
}

} // namespace

bool handles(const QStringList &args)
{
    return !args.isEmpty() && args.first() == QLatin1String("privacy");
}

// Expects that handles() accepted args: the first element is removed unchecked, so the list must
// not be empty.
int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    args.takeFirst();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // Dispatched before the keys are loaded, so these commands work even when the template key
    // file cannot be read.
    if (command == QLatin1String("consent") || command == QLatin1String("withdraw")
        || command == QLatin1String("consent-required"))
        return consent(settings, hostName, command, args, out, err);
    if (command == QLatin1String("retention"))
        return retention(settings, hostName, args, out, err);
    const TemplateKeyRing current = loadTemplateKeys(settings.templateKeyFile, embeddedFile(settings));
    if (!current.ok())
        return failed(err, current.error);
    if (command == QLatin1String("encrypt") && args.isEmpty())
        return seal(settings, hostName, current, out, err);
    if (command == QLatin1String("rotate-key") && args.size() == 2 && args.first() == QLatin1String("--new-key-file")) {
        // Made absolute so that the messages name a path that holds from any working directory.
        const QString newFile = QFileInfo(args.at(1)).absoluteFilePath();
        // A key is made only when the file is absent. Running again after an interruption
        // therefore goes on with the same new key instead of making another.
        if (!QFileInfo::exists(newFile)) {
            const QString written = writeNewTemplateKeyFile(newFile, TemplateKey::generate());
            if (!written.isEmpty())
                return failed(err, written);
            out << "made the new template key " << newFile << Qt::endl;
        }
        // Read back even when it was written a moment ago, so the fingers are sealed under the key
        // the file really yields.
        const TemplateKeyRead fresh = readTemplateKeyFile(newFile);
        if (!fresh.ok())
            return failed(err, fresh.error);
        // Reading can succeed without giving a usable key, so this is a check of its own after
        // ok().
        if (!fresh.key.isValid())
            return failed(err, QStringLiteral("The template key file %1 is empty.").arg(newFile));
        // The new key seals; the old one (and a previous one) still open what is not sealed anew yet.
        const TemplateKeyRing both = loadTemplateKeys(settings.templateKeyFile, embeddedFile(settings), {fresh.key});
        // Only a 0, with no damaged impressions, leads to the advice to switch the programs to the
        // new key; until then the old key is still needed.
        const int code = seal(settings, hostName, both, out, err);
        if (code == 0)
            out << "every finger is sealed under the new key: make " << newFile
                << " the template key (TemplateKeyFile, the credential dtr-template-key) of every program" << Qt::endl;
        return code;
    }
    return 2;
}

int protectNewFile(const DatabaseSettings &settings, const QString &hostName, QTextStream &out, QTextStream &err)
{
    // A configured key file wins; otherwise the key is placed beside the database file.
    const QString keyFile = settings.templateKeyFile.isEmpty() ? templateKeyBeside(settings.file) : settings.templateKeyFile;
    // An existing key file is used as it is and never overwritten, since fingers may already be
    // sealed under it.
    if (!QFileInfo::exists(keyFile)) {
        const QString written = writeNewTemplateKeyFile(keyFile, TemplateKey::generate());
        if (!written.isEmpty())
            return failed(err, written);
        out << "made the template key " << keyFile << " (keep it with backups of the file, apart from them)" << Qt::endl;
    }
    // Loads from keyFile and not from the setting, which may be empty when the key lies beside the
    // file.
    const TemplateKeyRing keys = loadTemplateKeys(keyFile, settings.file);
    if (!keys.ok())
        return failed(err, keys.error);
    return seal(settings, hostName, keys, out, err);
}

} // namespace PrivacyCommands
