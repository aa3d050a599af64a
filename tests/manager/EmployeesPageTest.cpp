// The desk window's employees page on a real file, driven by real key and mouse events.
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-manager/office/EmployeesPage.h"
#include "support/TempPayrollFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// Goes through search, choice, edit and save in one run, so each step depends on the state the one
// before it left on the page.
TEST(EmployeesPage, SearchNarrowsTheTableAndAnEditIsSaved)
{
    TempPayrollFile file;
    // The department is stored first because an employee refers to it by code, and the later edit
    // needs it as a valid choice.
    file.exec(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('ACC', 'Accounting')"));
    file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, QStringLiteral("ACC"));
    file.addEmployee(QStringLiteral("10202"), QStringLiteral("Santos"), QStringLiteral("Ben"), {}, {});
    file.addEmployee(QStringLiteral("10203"), QStringLiteral("Cruzado"), QStringLiteral("Lea"), {}, {});
    SqlPayrollAdministration admin(*file.connection, DatabaseSettings::Kind::Embedded);
    EmployeesPage page(admin);
    page.resize(1000, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    auto *table = page.findChild<QTableWidget *>(QStringLiteral("tblEmployees"));
    auto *search = page.findChild<QLineEdit *>(QStringLiteral("txtSearch"));
    ASSERT_TRUE(table && search);
    EXPECT_EQ(table->rowCount(), 3);
    // The table narrows as the keys arrive, with no button pressed. Lower-case "cruz" finds both
    // Cruz and Cruzado, so 3 rows become 2 and only Santos drops out.
    QTest::keyClicks(search, QStringLiteral("cruz"));
    ASSERT_EQ(table->rowCount(), 2);
    // Cruz is in row 0, which puts Cruzado in row 1, the row used from here on.
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("10203"));

    // Pick Cruzado, change the last name and the department, save.
    const QRect cell = table->visualItemRect(table->item(1, 1));
    // visualItemRect gives a position inside the viewport, so the click is sent there. Sent to the
    // table itself, it would be off by the headers.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    auto *lastName = page.findChild<QLineEdit *>(QStringLiteral("txtLastName"));
    auto *department = page.findChild<QLineEdit *>(QStringLiteral("txtDepartment"));
    // Makes sure that the click filled the form before anything is typed over it.
    ASSERT_EQ(lastName->text(), QStringLiteral("Cruzado"));
    // The typed text then replaces the old name; without the selection it would be added to
    // "Cruzado". The department field needs no such step here, as this employee has none yet.
    lastName->selectAll();
    QTest::keyClicks(lastName, QStringLiteral("Cruz-Vega"));
    QTest::keyClicks(department, QStringLiteral("ACC"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("Employee 10203 saved."));
    // Read back through admin and not from the page, which shows that the change reached the file.
    const auto stored = admin.employee(QStringLiteral("10203"));
    EXPECT_EQ(stored.value.lastName, QStringLiteral("Cruz-Vega"));
    EXPECT_EQ(stored.value.departmentCode, QStringLiteral("ACC"));
    // The row is still at index 1, because "Cruz-Vega" also fits the search text that is still in
    // the box.
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Cruz-Vega"));

    // A department that does not exist is refused on the page, nothing changes.
    department->selectAll();
    // NOPE replaces the selected ACC, so the save is tried with a code that is in no department
    // row.
    QTest::keyClicks(department, QStringLiteral("NOPE"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("lblStatus"))->text().contains(QStringLiteral("NOPE")));
    // The stored code is still ACC from the first save, so the refused edit did not reach the
    // file.
    EXPECT_EQ(admin.employee(QStringLiteral("10203")).value.departmentCode, QStringLiteral("ACC"));
}
