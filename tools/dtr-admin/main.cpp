// dtr-admin: administration of the embedded PAYROLL file or a PAYROLL database on a server.
#include "dtr-admin/BackupCommands.h"
#include "dtr-admin/CorrectionCommands.h"
#include "dtr-admin/FingerCommands.h"
#include "dtr-admin/JournalCommand.h"
#include "dtr-admin/OfficeCommands.h"
#include "dtr-admin/PayrollAdmin.h"
#include "dtr-admin/PrivacyCommands.h"
#include "dtr-admin/ScheduleCommands.h"
#include "dtr-admin/SchemaCommands.h"
#include "dtr-admin/ServerAdmin.h"
#include "dtr-admin/TerminalCommands.h"
#include "DtrVersion.h"
#include "common/HelpRequest.h"
#include "startup/SecretFile.h"
#include "startup/SettingsLoader.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>

namespace {
// Printed first by printUsage; the other command groups keep their own usage text beside their
// code and are appended there.
const char kUsage[] =
    "Usage: dtr-admin --database FILE COMMAND\n"
    "       dtr-admin --server-kind postgresql|sqlserver --database-server HOST [--database-port N]\n"
    "                 --database-user USER --database-password-file FILE [--database-name PAYROLL]\n"
    "                 [--database-tls verify|require|off] [--database-ca-file FILE] COMMAND\n"
    "       dtr-admin [--config FILE] [server options as above] COMMAND\n"
    "                 the database of the settings file, as the kiosk reads it; options given win\n"
    "--database-tls: verify (default): encrypted, the server's certificate checked against\n"
    "                --database-ca-file (default: libpq's) and the server's name; require: encrypted,\n"
    "                not checked; off: plain text\n"
    "Commands:\n"
    "  init                          create FILE with the empty PAYROLL schema\n"
    "  demo                          create FILE with the demo company\n"
    "  terminal add HOST SAVEAS      register HOST as a terminal saving punches as SAVEAS\n"
    "  employee import FILE.csv [--table tbpMaster|tbcMaster|both]\n"
    "                                add or update employees (header: empnum,Lastname,Firstname,\n"
    "                                MiddleName,DepartmentCode,MachineNum,Photo)\n"
    "                                --skip-bad: import the good rows and list the bad ones\n"
    "On a server (init and demo: PostgreSQL only):\n"
    "  init | demo                   install the schema and procedures (demo: and the demo company)\n"
    "  procedures                    replace the procedure bodies of an installed database\n"
    "  terminal add HOST SAVEAS      as above\n"
    "  kiosk-user add LOGIN DEPT     let server login LOGIN start a kiosk in connection mode 1\n";

// The stream is the caller's choice: stdout when help was asked for, stderr when the command line
// was wrong.
void printUsage(FILE *to)
{
    std::fputs(kUsage, to);
    std::fputs(OfficeCommands::usage(), to);
    std::fputs("On the file and on a server:\n", to);
    std::fputs(FingerCommands::kUsage, to);
    std::fputs(CorrectionCommands::usage(), to);
    std::fputs(BackupCommands::kUsage, to);
    std::fputs(SchemaCommands::kUsage, to);
    std::fputs(JournalCommand::kUsage, to);
    std::fputs(ScheduleCommands::usage(), to);
    std::fputs(PrivacyCommands::kUsage, to);
    std::fputs(TerminalCommands::usage(), to);
    // The search path is joined with a line break and two blanks, which matches the indent the
    // format gives the first entry, so the files stand one below the other.
    std::fprintf(to, "Without --database or --server-kind, the settings file is --config FILE, else the first of:\n  %s\n",
                 qPrintable(settingsSearchPath().join(QStringLiteral("\n  "))));
}

// Returns the exit code for bad usage, so that a caller can print the text and leave in one
// statement: return usage().
int usage()
{
    printUsage(stderr);
    return 2;
}

// The command reports bad usage as 2 without printing the full text; that code is turned into
// usage() here, and other codes pass through unchanged. The same convention holds for most command
// groups below.
int runFingerCommand(const DatabaseSettings &settings, const QStringList &args, QTextStream &err)
{
    QTextStream out(stdout);
    const int code = FingerCommands::run(settings, QSysInfo::machineHostName(), args, out, err);
    return code == 2 ? usage() : code;
}

// Works like runFingerCommand, but also hands over this program's version. It serves the file, the
// server and --print-sql alike, since settings says which database is meant.
int runSchemaCommand(const DatabaseSettings &settings, const QStringList &args, QTextStream &err)
{
    QTextStream out(stdout);
    const int code = SchemaCommands::run(settings, QSysInfo::machineHostName(), args, QStringLiteral(DTR_VERSION), out, err);
    return code == 2 ? usage() : code;
}

// Every command but those that make a database or look after its schema first checks that this
// program knows the database's schema version.
bool needsVersionCheck(const QStringList &args)
{
    // value(0) gives an empty string on an empty list, where at(0) would not be allowed. Both
    // callers have already dealt with the schema commands, so at those calls it is init and demo
    // that skip the check: they have no installed schema to compare yet.
    const QString command = args.value(0);
    return command != QLatin1String("init") && command != QLatin1String("demo") && !SchemaCommands::handles(args);
}

// The server options of the command line; empty when not given.
struct ServerOptions
{
    QString kind, server, port, user, passwordFile, tls, caFile;
};

// The server of the command line's options (--server-kind and the rest); 0, or the exit code.
int serverFromOptions(const ServerOptions &options, DatabaseSettings *settings, QTextStream &err)
{
    // Stays true when no port is given. With a port, toInt sets it before the right-hand side of
    // the || reads it, so "abc" is refused, as are "0" and "-5".
    bool portOk = true;
    // Server, user and a real server kind are required, since no settings file fills the gaps on
    // this path. The embedded kind is refused because that database is named with --database.
    if (!parseDatabaseKind(options.kind, &settings->kind) || settings->kind == DatabaseSettings::Kind::Embedded
        || options.server.isEmpty() || options.user.isEmpty()
        || (!options.port.isEmpty() && (options.port.toInt(&portOk) <= 0 || !portOk)))
        return usage();
    // A wrong TLS word gets a message of its own instead of the long usage text, but still counts
    // as bad usage. Without the option, settings keeps its default.
    if (!options.tls.isEmpty() && !parseDatabaseTls(options.tls, &settings->tls)) {
        err << "dtr-admin: --database-tls must be verify, require or off, not \"" << options.tls << "\"." << Qt::endl;
        return 2;
    }
    // Resolved against the current directory now, so the path no longer depends on it later.
    if (!options.caFile.isEmpty())
        settings->caFile = QFileInfo(options.caFile).absoluteFilePath();
    settings->server = options.server;
    // Without --database-port the string is empty and toInt gives 0, so 0 stands for "not given"
    // here.
    settings->port = options.port.toInt();
    settings->user = options.user;
    if (!options.passwordFile.isEmpty()) {
        // The password only ever comes from an owner-only file, never the command line.
        const SecretReadResult secret = readOwnerOnlySecret(options.passwordFile);
        // An unreadable or refused password file is a failure (1), not bad usage (2), and stops
        // the program before any connection is tried.
        if (!secret.ok()) {
            err << "dtr-admin: " << secret.error << Qt::endl;
            return 1;
        }
        settings->password = secret.secret;
    }
    return 0;
}

// The database of the settings file (--config FILE, else the search order every program keeps),
// the command line's server options overriding the file's; 0, or the exit code.
int databaseFromSettingsFile(const QString &config, const ServerOptions &options, DatabaseSettings *settings,
                             QTextStream &err)
{
    // With neither --config nor a file in the search order there is nothing to load; the usage
    // text then names the places searched.
    if (config.isEmpty() && defaultSettingsFile().isEmpty())
        return usage();
    // The loader takes a whole command line, so one is built for it, the program's name first. For
    // example, --config a.ini with --database-port 5433 becomes: dtr-admin --config a.ini
    // --database-port 5433.
    QStringList arguments{QStringLiteral("dtr-admin")};
    if (!config.isEmpty())
        arguments << QStringLiteral("--config") << config;
    // The kind is not among them: this function is called only when --server-kind is empty, so the
    // kind comes from the file.
    const std::pair<const char *, const QString *> overrides[] = {
        {"--database-server", &options.server}, {"--database-port", &options.port},
        {"--database-user", &options.user},     {"--database-password-file", &options.passwordFile},
        {"--database-tls", &options.tls},       {"--database-ca-file", &options.caFile}};
    // An empty value means the option was not given; passing it on would put an empty setting in
    // place of the file's.
    for (const auto &[option, value] : overrides) {
        if (!value->isEmpty())
            arguments << QString::fromLatin1(option) << *value;
    }
    const SettingsLoadResult loaded = loadStartupSettings(arguments);
    if (!loaded.ok()) {
        err << "dtr-admin: " << loaded.error << Qt::endl;
        return 1;
    }
    *settings = loaded.settings.database;
    return 0;
}

// Offers the words to each command group in turn; the first that handles them decides the exit
// code. The order matters: schema commands must work on a database whose version does not fit this
// program, so they come before the version check. What no group takes goes to ServerAdmin. args is
// a copy because takeFirst shortens it.
int runOnServer(const DatabaseSettings &settings, QStringList args, QTextStream &err)
{
    if (SchemaCommands::handles(args))
        return runSchemaCommand(settings, args, err);
    if (TerminalCommands::handles(args)) {
        // Before the version check: an unreachable server has an exit status of its own here.
        QTextStream out(stdout);
        const int code = TerminalCommands::runOnServer(settings, QSysInfo::machineHostName(), args, out, err);
        // Only the usage status is replaced; kAttention and kUnreachable must reach the caller as
        // they are, since a monitoring system reads them.
        return code == TerminalCommands::kUsageError ? usage() : code;
    }
    // Guards everything below it, so a new command that reads or writes payroll tables belongs
    // after this line. checkVersion is given err for its message; nothing more is printed here.
    if (needsVersionCheck(args) && SchemaCommands::checkVersion(settings, QSysInfo::machineHostName(), err) != 0)
        return 1;
    if (FingerCommands::handles(args))
        return runFingerCommand(settings, args, err);
    if (BackupCommands::handles(args)) {
        QTextStream out(stdout);
        return BackupCommands::runOnServer(settings, args, out) == 2 ? usage() : 0;
    }
    if (PrivacyCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = PrivacyCommands::run(settings, QSysInfo::machineHostName(), args, out, err);
        return code == 2 ? usage() : code;
    }
    if (CorrectionCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = CorrectionCommands::runOnServer(settings, QSysInfo::machineHostName(), args, out, err);
        return code == 2 ? usage() : code;
    }
    if (ScheduleCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = ScheduleCommands::runOnServer(settings, QSysInfo::machineHostName(), args, out, err);
        return code == 2 ? usage() : code;
    }
    if (OfficeCommands::handles(args)) {
        QTextStream out(stdout);
        const int office = OfficeCommands::runOnServer(settings, QSysInfo::machineHostName(), args, out, err);
        return office == 2 ? usage() : office;
    }
    // Messages go to err, which leaves stdout to the commands' results. The callback captures err
    // by reference and is used while this function runs.
    ServerAdmin admin(settings, QSysInfo::machineHostName(),
                      [&](const QString &message) { err << "dtr-admin: " << message << Qt::endl; });
    DbStatus status;
    // Main refuses an empty command line, so there is a first word to take. The sizes tested below
    // count what follows it: "terminal add HOST SAVEAS" leaves three words, and a surplus word
    // ends in usage() instead of being ignored.
    const QString command = args.takeFirst();
    if (command == QLatin1String("init") && args.isEmpty())
        status = admin.init();
    else if (command == QLatin1String("demo") && args.isEmpty())
        status = admin.demo();
    else if (command == QLatin1String("procedures") && args.isEmpty())
        status = admin.updateProcedures();
    else if (command == QLatin1String("terminal") && args.size() == 3 && args.at(0) == QLatin1String("add"))
        status = admin.addTerminal(args.at(1), args.at(2));
    else if (command == QLatin1String("kiosk-user") && args.size() == 3 && args.at(0) == QLatin1String("add"))
        status = admin.addKioskUser(args.at(1), args.at(2));
    else
        return usage();
    // Reached only when a command ran: 1 says it failed, while a command line that fits no branch
    // has already returned 2.
    if (!status.ok()) {
        err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

// Takes the options out of the command line, settles which database is meant, then hands the
// remaining words to a command group. Servers go through runOnServer; the embedded file is handled
// in the rest of this function, in much the same order. Exit codes are 0 for success, 1 for
// failure and 2 for bad usage, with a further one for the terminal commands.
int main(int argc, char *argv[])
{
    // Version and help are answered before the application object exists, so they need neither a
    // Qt platform nor a database.
    if (printVersionWhenAsked(argc, argv, "dtr-admin"))
        return 0;
    if (helpRequested(argc, argv)) {
        printUsage(stdout);
        return 0;
    }
    // Portraits are painted with fonts: a GUI application, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the platform is chosen, because Qt reads QT_QPA_PLATFORM while this object
    // is built.
    QGuiApplication app(argc, argv);

    QStringList args = QGuiApplication::arguments().mid(1);
    // Removes one option and its value wherever they stand: "--database a.db init" leaves "init"
    // and sets the value to a.db. An absent option leaves the value at its default and is no
    // error; false means only that the name was the last word, with no value after it. Just the
    // first occurrence is taken, so a repeated option stays among the command's words.
    auto takeOption = [&](const QString &name, QString *value) -> bool {
        const qsizetype at = args.indexOf(name);
        if (at < 0)
            return true;
        if (at + 1 >= args.size())
            return false;
        *value = args.at(at + 1);
        args.remove(at, 2);
        return true;
    };
    // Asked before the options are taken out, so this command gets its words as typed, and it runs
    // without a database being chosen here.
    if (JournalCommand::handles(args)) {
        QTextStream out(stdout), err(stderr);
        const int code = JournalCommand::run(args, out, err);
        return code == 2 ? usage() : code;
    }
    QString database, employee, table = QStringLiteral("both"), templateKeyFile;
    QString databaseName = QStringLiteral("PAYROLL"), config;
    ServerOptions server;
    // The chain stops at the first option that lacks its value. args.isEmpty() must stay last:
    // only when the options are gone does an empty list mean that no command was given.
    if (!takeOption(QStringLiteral("--database"), &database) || !takeOption(QStringLiteral("--employee"), &employee)
        || !takeOption(QStringLiteral("--table"), &table) || !takeOption(QStringLiteral("--server-kind"), &server.kind)
        || !takeOption(QStringLiteral("--database-server"), &server.server)
        || !takeOption(QStringLiteral("--database-port"), &server.port)
        || !takeOption(QStringLiteral("--database-user"), &server.user)
        || !takeOption(QStringLiteral("--database-password-file"), &server.passwordFile)
        || !takeOption(QStringLiteral("--database-tls"), &server.tls)
        || !takeOption(QStringLiteral("--database-ca-file"), &server.caFile)
        || !takeOption(QStringLiteral("--config"), &config)
        || !takeOption(QStringLiteral("--template-key-file"), &templateKeyFile)
        || !takeOption(QStringLiteral("--database-name"), &databaseName) || args.isEmpty())
        return usage();

    QTextStream err(stderr);
    // Taken out above and put back at the end, so a command finds it behind its other words
    // wherever it was typed. A command that does not expect it, such as init, sees surplus words
    // and ends in usage().
    if (!employee.isEmpty())
        args << QStringLiteral("--employee") << employee;
    if (args.contains(QStringLiteral("--print-sql"))) {
        // The SQL Server upgrade script comes from this program alone: no server is reached.
        DatabaseSettings scriptSettings;
        // The kind alone decides here; host, user and password are not looked at on this path.
        if (!parseDatabaseKind(server.kind, &scriptSettings.kind))
            return usage();
        return runSchemaCommand(scriptSettings, args, err);
    }
    // The database: --database FILE, the server of --server-kind, else the settings file's.
    DatabaseSettings settings;
    settings.file = database;
    int refused = 0;
    // --server-kind wins over --database, and either one keeps the settings file from being read.
    // Both helpers have printed their reason when they return a code other than 0.
    if (!server.kind.isEmpty())
        refused = serverFromOptions(server, &settings, err);
    else if (database.isEmpty())
        refused = databaseFromSettingsFile(config, server, &settings, err);
    if (refused != 0)
        return refused;
    // The loader may have replaced settings as a whole, file included, so the path is read back:
    // some commands below take database, others take settings, and both must mean the same file.
    database = settings.file;
    settings.database = databaseName;
    // Set after the settings file is loaded; set earlier, the option would be overwritten by the
    // file's value.
    if (!templateKeyFile.isEmpty())
        settings.templateKeyFile = QFileInfo(templateKeyFile).absoluteFilePath();
    // From here on the database is the embedded file.
    if (settings.kind != DatabaseSettings::Kind::Embedded)
        return runOnServer(settings, args, err);
    if (SchemaCommands::handles(args))
        return runSchemaCommand(settings, args, err);
    // Stands before the version check for the same reason as on a server: a file that cannot be
    // read has its own exit status.
    if (TerminalCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = TerminalCommands::runOnFile(database, QSysInfo::machineHostName(), args, out, err);
        return code == TerminalCommands::kUsageError ? usage() : code;
    }
    // The same gate as in runOnServer: the commands below it run only on a schema version this
    // program knows.
    if (needsVersionCheck(args) && SchemaCommands::checkVersion(settings, QSysInfo::machineHostName(), err) != 0)
        return 1;
    if (FingerCommands::handles(args))
        return runFingerCommand(settings, args, err);
    if (BackupCommands::handles(args)) {
        QTextStream out(stdout);
        const int backup = BackupCommands::runOnFile(database, QSysInfo::machineHostName(), args, out, err);
        return backup == 2 ? usage() : backup;
    }
    if (CorrectionCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = CorrectionCommands::runOnFile(database, QSysInfo::machineHostName(), args, out, err);
        return code == 2 ? usage() : code;
    }
    if (ScheduleCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = ScheduleCommands::runOnFile(database, QSysInfo::machineHostName(), args, out, err);
        return code == 2 ? usage() : code;
    }
    if (PrivacyCommands::handles(args)) {
        QTextStream out(stdout);
        const int code = PrivacyCommands::run(settings, QSysInfo::machineHostName(), args, out, err);
        return code == 2 ? usage() : code;
    }
    if (OfficeCommands::handles(args)) {
        QTextStream out(stdout);
        const int office = OfficeCommands::runOnFile(database, QSysInfo::machineHostName(), args, out, err);
        return office == 2 ? usage() : office;
    }
    PayrollAdmin admin(database, QSysInfo::machineHostName(), [&](const QString &message) {
        err << "dtr-admin: " << message << Qt::endl;
    });

    DbStatus status;
    // Removed before the words are counted, so that "employee import FILE.csv --skip-bad" still
    // leaves the two words the import branch asks for.
    const bool skipBad = args.removeAll(QStringLiteral("--skip-bad")) > 0;
    const QString command = args.takeFirst();
    if (command == QLatin1String("init") && args.isEmpty()) {
        status = admin.init();
    } else if (command == QLatin1String("demo") && args.isEmpty()) {
        status = admin.demo();
    } else if (command == QLatin1String("terminal") && args.size() == 3 && args.at(0) == QLatin1String("add")) {
        status = admin.addTerminal(args.at(1), args.at(2));
    } else if (command == QLatin1String("employee") && args.size() == 2 && args.at(0) == QLatin1String("import")) {
        // table is "both" unless --table was given.
        status = admin.importEmployees(args.at(1), table, skipBad);
    } else {
        return usage();
    }
    if (!status.ok()) {
        err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    // Only a successful init or demo gets here, since a failed one has returned 1 above. The
    // result of sealing becomes the exit code, so the command can still fail after the file was
    // made.
    if (command == QLatin1String("init") || command == QLatin1String("demo")) {
        // A new file holds its fingers sealed from the start, under a key kept beside it.
        QTextStream out(stdout);
        return PrivacyCommands::protectNewFile(settings, QSysInfo::machineHostName(), out, err);
    }
    return 0;
}
