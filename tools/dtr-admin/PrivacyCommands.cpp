#include "dtr-admin/PrivacyCommands.h"

#include "database/DatabaseOpener.h"
#include "database/DbSession.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "privacy/TemplateKeyFile.h"
#include "privacy/TemplateKeyRing.h"

#include <QFileInfo>
#include <QTextStream>

namespace PrivacyCommands {

const char kUsage[] =
    "  privacy encrypt               seal every plain stored finger under the template key\n"
    "  privacy rotate-key --new-key-file FILE\n"
    "                                seal every finger under the key of FILE (a new one is made there\n"
    "                                when FILE does not exist); the old key stays TemplateKeyFile until\n"
    "                                it ends; interrupted, run it again\n";

namespace {

constexpr int kBatch = 200;

int failed(QTextStream &err, const QString &reason)
{
    err << "dtr-admin: " << reason << Qt::endl;
    return 1;
}

QString embeddedFile(const DatabaseSettings &settings)
{
    return settings.kind == DatabaseSettings::Kind::Embedded ? settings.file : QString();
}

int seal(const DatabaseSettings &settings, const QString &hostName, const TemplateKeyRing &keys, QTextStream &out,
         QTextStream &err)
{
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
    out << "sealed " << sealed.value << " stored impressions under key "
        << QStringLiteral("%1").arg(keys.protection->sealingKeyId(), 8, 16, QLatin1Char('0')) << Qt::endl;
    if (damaged > 0)
        return failed(err, QStringLiteral("%1 stored impressions fail authentication or are under a key not given; "
                                          "they were left as they are.")
                               .arg(damaged));
    return 0;
}

} // namespace

bool handles(const QStringList &args)
{
    return !args.isEmpty() && args.first() == QLatin1String("privacy");
}

int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    args.takeFirst();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    const TemplateKeyRing current = loadTemplateKeys(settings.templateKeyFile, embeddedFile(settings));
    if (!current.ok())
        return failed(err, current.error);
    if (command == QLatin1String("encrypt") && args.isEmpty())
        return seal(settings, hostName, current, out, err);
    if (command == QLatin1String("rotate-key") && args.size() == 2 && args.first() == QLatin1String("--new-key-file")) {
        const QString newFile = QFileInfo(args.at(1)).absoluteFilePath();
        if (!QFileInfo::exists(newFile)) {
            const QString written = writeNewTemplateKeyFile(newFile, TemplateKey::generate());
            if (!written.isEmpty())
                return failed(err, written);
            out << "made the new template key " << newFile << Qt::endl;
        }
        const TemplateKeyRead fresh = readTemplateKeyFile(newFile);
        if (!fresh.ok())
            return failed(err, fresh.error);
        if (!fresh.key.isValid())
            return failed(err, QStringLiteral("The template key file %1 is empty.").arg(newFile));
        // The new key seals; the old one (and a previous one) still open what is not sealed anew yet.
        const TemplateKeyRing both = loadTemplateKeys(settings.templateKeyFile, embeddedFile(settings), {fresh.key});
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
    const QString keyFile = settings.templateKeyFile.isEmpty() ? templateKeyBeside(settings.file) : settings.templateKeyFile;
    if (!QFileInfo::exists(keyFile)) {
        const QString written = writeNewTemplateKeyFile(keyFile, TemplateKey::generate());
        if (!written.isEmpty())
            return failed(err, written);
        out << "made the template key " << keyFile << " (keep it with backups of the file, apart from them)" << Qt::endl;
    }
    const TemplateKeyRing keys = loadTemplateKeys(keyFile, settings.file);
    if (!keys.ok())
        return failed(err, keys.error);
    return seal(settings, hostName, keys, out, err);
}

} // namespace PrivacyCommands
