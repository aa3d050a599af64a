// dtr-admin: administration of the embedded PAYROLL file.
#include "PayrollAdmin.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>

namespace {
const char kUsage[] =
    "Usage: dtr-admin --database FILE COMMAND\n"
    "Commands:\n"
    "  init                          create FILE with the empty PAYROLL schema\n"
    "  demo                          create FILE with the demo company\n"
    "  terminal add HOST SAVEAS      register HOST as a terminal saving punches as SAVEAS\n"
    "  employee import FILE.csv [--table tbpMaster|tbcMaster|both]\n"
    "                                add or update employees (header: empnum,Lastname,Firstname,\n"
    "                                MiddleName,DepartmentCode,MachineNum,Photo)\n"
    "  punches [--employee N]        print the punches as CSV, newest first\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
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
    QString database, employee, table = QStringLiteral("both");
    if (!takeOption(QStringLiteral("--database"), &database) || !takeOption(QStringLiteral("--employee"), &employee)
        || !takeOption(QStringLiteral("--table"), &table) || database.isEmpty() || args.isEmpty())
        return usage();

    QTextStream err(stderr);
    PayrollAdmin admin(database, QSysInfo::machineHostName(), [&](const QString &message) {
        err << "dtr-admin: " << message << Qt::endl;
    });

    DbStatus status;
    const QString command = args.takeFirst();
    if (command == QLatin1String("init") && args.isEmpty()) {
        status = admin.init();
    } else if (command == QLatin1String("demo") && args.isEmpty()) {
        status = admin.demo();
    } else if (command == QLatin1String("terminal") && args.size() == 3 && args.at(0) == QLatin1String("add")) {
        status = admin.addTerminal(args.at(1), args.at(2));
    } else if (command == QLatin1String("employee") && args.size() == 2 && args.at(0) == QLatin1String("import")) {
        status = admin.importEmployees(args.at(1), table);
    } else if (command == QLatin1String("punches") && args.isEmpty()) {
        QTextStream out(stdout);
        status = admin.writePunches(out, employee);
    } else {
        return usage();
    }
    if (!status.ok()) {
        err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    return 0;
}
