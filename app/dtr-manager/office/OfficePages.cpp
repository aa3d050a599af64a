#include "OfficePages.h"

#include "DepartmentsPage.h"
#include "EmployeesPage.h"
#include "ManagerWindow.h"
#include "PunchesPage.h"
#include "TerminalsPage.h"

void addOfficePages(ManagerWindow &window, PayrollAdministration &admin)
{
    window.addPage(new EmployeesPage(admin), QStringLiteral("Employees"));
    window.addPage(new DepartmentsPage(admin), QStringLiteral("Departments"));
    window.addPage(new TerminalsPage(admin), QStringLiteral("Terminals"));
    window.addPage(new PunchesPage(admin), QStringLiteral("Punches / Time sheet"));
}
