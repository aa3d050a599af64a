// dtr-bigdb: makes a large embedded PAYROLL file for the kiosk's load measurements.
#include "dtr-bigdb/BigPayroll.h"
#include "DtrVersion.h"
#include "common/HelpRequest.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSysInfo>

#include <cstdio>

// Turns the command line into a BigPayrollSize and hands it, with the file path, to
// createBigPayroll. Version and help requests are answered first, before the application object
// that needs a display is made. Progress steps and errors both go to stderr. The exit code is 0 on
// success, 1 when the file could not be made and 2 when the checks here reject the arguments.
int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-bigdb"))
        return 0;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a large PAYROLL file (embedded) for measurements."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The new database file."));
    parser.addOption({QStringLiteral("employees"), QStringLiteral("Number of employees (10000)."), QStringLiteral("n"),
                      QStringLiteral("10000")});
    parser.addOption({QStringLiteral("punches"), QStringLiteral("Number of punches (2000000)."), QStringLiteral("n"),
                      QStringLiteral("2000000")});
    parser.addOption({QStringLiteral("host"), QStringLiteral("Computer registered as terminal T01 (this one)."),
                      QStringLiteral("name"), QSysInfo::machineHostName()});
    if (helpRequested(argc, argv)) {
        QCoreApplication plain(argc, argv); // the usage needs no display
        parser.process(plain);              // prints the usage and ends with 0
    }
    QGuiApplication app(argc, argv);   // the portraits are painted
    // process() itself ends the program with 1 on an unknown option or a missing option value, so
    // the checks below see only a command line that parsed.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs("dtr-bigdb: give the new file's path.\n", stderr);
        return 2;
    }
    BigPayrollSize size;
    bool okEmployees = false;
    bool okPunches = false;
    // Both conversions give 0 for text that is no number or does not fit. As 0 punches is a valid
    // request, only the flags tell "abc" from "0".
    size.employees = parser.value(QStringLiteral("employees")).toInt(&okEmployees);
    size.punches = parser.value(QStringLiteral("punches")).toLongLong(&okPunches);
    size.hostName = parser.value(QStringLiteral("host"));
    if (!okEmployees || !okPunches || size.employees < 1 || size.punches < 0) {
        std::fputs("dtr-bigdb: --employees and --punches take whole numbers (employees at least 1).\n", stderr);
        return 2;
    }
    const DbStatus made = createBigPayroll(parser.positionalArguments().first(), size, [](const QString &step) {
        std::fprintf(stderr, "dtr-bigdb: %s\n", qPrintable(step));
    });
    if (!made.ok()) {
        std::fprintf(stderr, "dtr-bigdb: %s\n", qPrintable(made.description()));
        return 1;
    }
    return 0;
}
