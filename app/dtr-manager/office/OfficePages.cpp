/*
 * Creates the office pages on one shared administration object and adds them to the manager window
 * under their captions. It also links two of them: a missing punch picked on the punches page
 * fills in the corrections form and brings that page to the front.
 */
#include "dtr-manager/office/OfficePages.h"

#include "dtr-manager/ManagerWindow.h"
#include "dtr-manager/office/AuditPage.h"
#include "dtr-manager/office/CorrectionsPage.h"
#include "dtr-manager/office/DepartmentsPage.h"
#include "dtr-manager/office/EmployeesPage.h"
#include "dtr-manager/office/PunchesPage.h"
#include "dtr-manager/office/TerminalsPage.h"

void addOfficePages(ManagerWindow &window, PayrollAdministration &admin)
{
    window.addPage(new EmployeesPage(admin), QStringLiteral("Employees"));
    window.addPage(new DepartmentsPage(admin), QStringLiteral("Departments"));
    window.addPage(new TerminalsPage(admin), QStringLiteral("Terminals"));
    auto *punches = new PunchesPage(admin);
    auto *corrections = new CorrectionsPage(admin);
    window.addPage(punches, QStringLiteral("Punches / Time sheet"));
    window.addPage(corrections, QStringLiteral("Corrections"));
    // corrections is the context object, so the connection ends when that page is destroyed. The
    // window is captured by reference and has to exist whenever the signal arrives.
    QObject::connect(punches, &PunchesPage::missingPunchWanted, corrections,
                     [&window, corrections](const QString &empNum, const QDateTime &at, bool timeIn) {
                         corrections->prepareMissingPunch(empNum, at, timeIn);
                         window.showPage(corrections);
                     });
    window.addPage(new AuditPage(admin), QStringLiteral("Audit trail"));
}
