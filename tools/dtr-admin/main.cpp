// dtr-admin: administration of the embedded PAYROLL file or a PAYROLL database on a server.
#include "dtr-admin/FingerCommands.h"
#include "dtr-admin/JournalCommand.h"
#include "dtr-admin/OfficeCommands.h"
#include "dtr-admin/PayrollAdmin.h"
#include "dtr-admin/SchemaCommands.h"
#include "dtr-admin/ServerAdmin.h"
#include "DtrVersion.h"
#include "startup/SecretFile.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>

namespace {
const char kUsage[] =
    "Usage: dtr-admin --database FILE COMMAND\n"
    "       dtr-admin --server-kind postgresql|sqlserver --database-server HOST [--database-port N]\n"
    "                 --database-user USER --database-password-file FILE [--database-name PAYROLL] COMMAND\n"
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

int usage()
{
    std::fputs(kUsage, stderr);
    std::fputs(OfficeCommands::usage(), stderr);
    std::fputs("On the file and on a server:\n", stderr);
    std::fputs(FingerCommands::kUsage, stderr);
    std::fputs(SchemaCommands::kUsage, stderr);
    std::fputs(JournalCommand::kUsage, stderr);
    return 2;
}

int runFingerCommand(const DatabaseSettings &settings, const QStringList &args, QTextStream &err)
{
    QTextStream out(stdout);
    const int code = FingerCommands::run(settings, QSysInfo::machineHostName(), args, out, err);
    return code == 2 ? usage() : code;
}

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
    const QString command = args.value(0);
    return command != QLatin1String("init") && command != QLatin1String("demo") && !SchemaCommands::handles(args);
}

int runOnServer(const QString &kind, const QString &server, const QString &port, const QString &user,
                const QString &passwordFile, const QString &databaseName, QStringList args, QTextStream &err)
{
    DatabaseSettings settings;
    bool portOk = true;
    if (!parseDatabaseKind(kind, &settings.kind) || settings.kind == DatabaseSettings::Kind::Embedded || server.isEmpty()
        || user.isEmpty() || (!port.isEmpty() && (port.toInt(&portOk) <= 0 || !portOk)))
        return usage();
    settings.server = server;
    settings.port = port.toInt();
    settings.user = user;
    settings.database = databaseName;
    if (!passwordFile.isEmpty()) {
        // The password only ever comes from an owner-only file, never the command line.
        const SecretReadResult secret = readOwnerOnlySecret(passwordFile);
        if (!secret.ok()) {
            err << "dtr-admin: " << secret.error << Qt::endl;
            return 1;
        }
        settings.password = secret.secret;
    }
    if (SchemaCommands::handles(args))
        return runSchemaCommand(settings, args, err);
    if (needsVersionCheck(args) && SchemaCommands::checkVersion(settings, QSysInfo::machineHostName(), err) != 0)
        return 1;
    if (FingerCommands::handles(args))
        return runFingerCommand(settings, args, err);
    if (OfficeCommands::handles(args)) {
        QTextStream out(stdout);
        const int office = OfficeCommands::runOnServer(settings, QSysInfo::machineHostName(), args, out, err);
        return office == 2 ? usage() : office;
    }
    ServerAdmin admin(settings, QSysInfo::machineHostName(),
                      [&](const QString &message) { err << "dtr-admin: " << message << Qt::endl; });
    DbStatus status;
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
    if (!status.ok()) {
        err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-admin"))
        return 0;
    // Portraits are painted with fonts: a GUI application, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = QGuiApplication::arguments().mid(1);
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
    if (JournalCommand::handles(args)) {
        QTextStream out(stdout), err(stderr);
        const int code = JournalCommand::run(args, out, err);
        return code == 2 ? usage() : code;
    }
    QString database, employee, table = QStringLiteral("both");
    QString serverKind, server, port, user, passwordFile, databaseName = QStringLiteral("PAYROLL");
    if (!takeOption(QStringLiteral("--database"), &database) || !takeOption(QStringLiteral("--employee"), &employee)
        || !takeOption(QStringLiteral("--table"), &table) || !takeOption(QStringLiteral("--server-kind"), &serverKind)
        || !takeOption(QStringLiteral("--database-server"), &server)
        || !takeOption(QStringLiteral("--database-port"), &port) || !takeOption(QStringLiteral("--database-user"), &user)
        || !takeOption(QStringLiteral("--database-password-file"), &passwordFile)
        || !takeOption(QStringLiteral("--database-name"), &databaseName) || args.isEmpty())
        return usage();

    QTextStream err(stderr);
    if (!employee.isEmpty())
        args << QStringLiteral("--employee") << employee;
    if (args.contains(QStringLiteral("--print-sql"))) {
        // The SQL Server upgrade script comes from this program alone: no server is reached.
        DatabaseSettings settings;
        if (!parseDatabaseKind(serverKind, &settings.kind))
            return usage();
        return runSchemaCommand(settings, args, err);
    }
    if (!serverKind.isEmpty())
        return runOnServer(serverKind, server, port, user, passwordFile, databaseName, args, err);
    if (database.isEmpty())
        return usage();
    DatabaseSettings fileSettings;
    fileSettings.file = database;
    if (SchemaCommands::handles(args))
        return runSchemaCommand(fileSettings, args, err);
    if (needsVersionCheck(args) && SchemaCommands::checkVersion(fileSettings, QSysInfo::machineHostName(), err) != 0)
        return 1;
    if (FingerCommands::handles(args)) {
        DatabaseSettings settings;
        settings.file = database;
        return runFingerCommand(settings, args, err);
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
    const bool skipBad = args.removeAll(QStringLiteral("--skip-bad")) > 0;
    const QString command = args.takeFirst();
    if (command == QLatin1String("init") && args.isEmpty()) {
        status = admin.init();
    } else if (command == QLatin1String("demo") && args.isEmpty()) {
        status = admin.demo();
    } else if (command == QLatin1String("terminal") && args.size() == 3 && args.at(0) == QLatin1String("add")) {
        status = admin.addTerminal(args.at(1), args.at(2));
    } else if (command == QLatin1String("employee") && args.size() == 2 && args.at(0) == QLatin1String("import")) {
        status = admin.importEmployees(args.at(1), table, skipBad);
    } else {
        return usage();
    }
    if (!status.ok()) {
        err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    return 0;
}
