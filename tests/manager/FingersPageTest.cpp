// The desk window's fingers page driven as a person at the EDP office would, with real key and
// mouse events: find an employee, choose a finger on the hand picture, register it from the
// simulated reader with real prints, and remove it again.
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-manager/FingersPage.h"
#include "dtr-manager/HandPicture.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "support/TempPayrollFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives the folder only if one known print is found in it, otherwise an empty string, which the
// test takes as its reason to skip. With the variable unset, dir is empty as well, so the result
// is empty whatever the check finds.
QString printsDir()
{
    const QString dir = qEnvironmentVariable("DTR_FINGERPRINTS_DIR");
    return QFileInfo::exists(dir + QStringLiteral("/fvc2002-db1b/101_1.png")) ? dir : QString();
}

// What dtr-reader place --image sends.
bool placeImage(const QString &socketPath, const QString &png)
{
    // The same 500 is given to the loader here and sent in the header line below, so the two have
    // to change together.
    fpsdk::RawSample raw;
    if (!fpsdk::isOk(fpsdk::RawSample::fromFile(png, 500, raw)))
        return false;
    const fpsdk::GreyImage &image = raw.image();
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return false;
    // The header is one text line, and the pixels follow its newline directly. An image 300 wide
    // and 400 high goes out as "PLACE 300 400 500", a newline, then its bytes.
    socket.write("PLACE " + QByteArray::number(image.width) + ' ' + QByteArray::number(image.height) + " 500\n");
    socket.write(reinterpret_cast<const char *>(image.data.data()), qsizetype(image.data.size()));
    // The reply may come in pieces, so it is gathered until its newline. Waiting with qWaitFor
    // keeps this thread's event loop running, so the page can go on working meanwhile.
    QByteArray reply;
    (void)QTest::qWaitFor([&] {
        reply += socket.readAll();
        return reply.endsWith('\n');
    }, 5000);
    // The result of the wait is dropped because this comparison covers it: an empty reply after
    // the five seconds, or any other answer, gives false.
    return reply.trimmed() == "OK";
}

// Without a point the click goes to the middle of the widget. QPoint(0, 0) counts as null too, so
// the top left corner cannot be clicked through this helper.
void click(QWidget *widget, QPoint at = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// The steps build on each other: the refusal for the second employee needs the finger registered
// for the first, and the removal at the end takes that same finger away again.
TEST(FingersPage, AnEmployeesFingerIsRegisteredFromTheReaderAndRemoved)
{
    if (printsDir().isEmpty())
        GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
    TempPayrollFile file;
    file.exec(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('D1', 'Accounting')"));
    file.addEmployee(QStringLiteral("10001"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}, QStringLiteral("D1"),
                     QStringLiteral("tbcMaster"));
    file.addEmployee(QStringLiteral("10002"), QStringLiteral("Cruz"), QStringLiteral("Ben"), {}, QStringLiteral("D1"),
                     QStringLiteral("tbcMaster"));
    SqlPayrollAdministration admin(*file.connection, DatabaseSettings::Kind::Embedded);
    // The socket lies in the test's own temporary folder, so runs side by side do not meet on one
    // path.
    const QString socketPath = file.dir.filePath(QStringLiteral("reader.sock"));
    QString error;
    auto readers = fpsdk::SimulatedReaderDevices::listen(socketPath, &error);
    ASSERT_TRUE(readers) << error.toStdString();

    // The page gets a reference and a bare pointer, while admin and readers stay owned here.
    // Declared last, it is destroyed first, before what it works with.
    FingersPage page(admin, readers.get(), QString());
    page.resize(1100, 700);
    page.show();
    // The clicks below are aimed at positions taken from the laid out widgets, so the window has
    // to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto *search = page.findChild<QLineEdit *>(QStringLiteral("txtSearch"));
    auto *employees = page.findChild<QListWidget *>(QStringLiteral("lstEmployees"));
    auto *hand = page.findChild<HandPicture *>(QStringLiteral("handPicture"));
    auto *registerButton = page.findChild<QPushButton *>(QStringLiteral("btnRegister"));
    auto *removeButton = page.findChild<QPushButton *>(QStringLiteral("btnRemove"));
    auto *progress = page.findChild<QProgressBar *>(QStringLiteral("barProgress"));
    auto *message = page.findChild<QLabel *>(QStringLiteral("lblMessage"));
    auto *fingers = page.findChild<QTableWidget *>(QStringLiteral("lstFingers"));
    // findChild gives null when the name or the type does not fit. Stopping here names the cause
    // instead of crashing at the first use.
    ASSERT_TRUE(search && employees && hand && registerButton && removeButton && progress && message && fingers);

    // Find the employee by name and pick her.
    click(search);
    QTest::keyClicks(search, QStringLiteral("rey"));
    QTest::keyClick(search, Qt::Key_Return);
    // No row of the list is clicked: the single match is expected to become the current employee
    // by itself, as the department and the enabled button show.
    ASSERT_EQ(employees->count(), 1);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("lblDepartment"))->text(), QStringLiteral("Accounting"));
    EXPECT_TRUE(registerButton->isEnabled());

    // Choose the left index finger (7) on the picture of the hands and register it.
    click(hand, hand->fingerRect(7).center().toPoint());
    EXPECT_EQ(hand->chosenFinger(), 7);
    click(registerButton);
    EXPECT_TRUE(message->text().contains(QLatin1String("left index finger"))) << message->text().toStdString();

    // Two good impressions, one of another finger (refused with its reason), then a third good one.
    for (int k = 1; k <= 2; ++k) {
        // The name's first number is the finger and the second its impression. Waiting until the
        // bar shows k keeps the next print from arriving before the last one has been counted.
        ASSERT_TRUE(placeImage(socketPath, printsDir() + QStringLiteral("/fvc2002-db1b/101_%1.png").arg(k)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() == k; }, 10000));
    }
    EXPECT_EQ(progress->text(), QStringLiteral("2/3"));
    // The reader still answers OK for the wrong finger, since it only delivers the image. The
    // refusal comes from the page and is read from its message.
    ASSERT_TRUE(placeImage(socketPath, printsDir() + QStringLiteral("/fvc2002-db1b/104_1.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->text().startsWith(QLatin1String("Refused")); }, 10000));
    // A refused print neither counts nor starts the registration over, so one more good one
    // completes the three.
    EXPECT_EQ(progress->value(), 2);
    ASSERT_TRUE(placeImage(socketPath, printsDir() + QStringLiteral("/fvc2002-db1b/101_3.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->text().contains(QLatin1String("is registered")); }, 15000))
        << message->text().toStdString();
    EXPECT_EQ(hand->registeredFingers(), QSet<int>{7});
    if (qEnvironmentVariableIsSet("DTR_SCREENSHOT")) // to look at the page by eye
        page.grab().save(qEnvironmentVariable("DTR_SCREENSHOT"));
    ASSERT_EQ(fingers->rowCount(), 1);
    EXPECT_EQ(fingers->item(0, 1)->text(), QStringLiteral("3"));

    // The same finger for another employee: refused at its first impression, the page ready again.
    search->clear();
    // The typed keys are added to what the field holds, so it is cleared first; otherwise the
    // search would be for "reycruz".
    QTest::keyClicks(search, QStringLiteral("cruz"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(employees->count(), 1);
    click(registerButton);
    // A fourth impression, not one of the three used to register, so the finger has to be
    // recognised by its likeness and not as the same image.
    ASSERT_TRUE(placeImage(socketPath, printsDir() + QStringLiteral("/fvc2002-db1b/101_4.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->text().contains(QLatin1String("already registered")); }, 10000));
    EXPECT_EQ(message->text(), QStringLiteral("this finger is already registered to employee 10001: nothing was stored."));
    EXPECT_EQ(progress->value(), 0);
    EXPECT_TRUE(registerButton->isEnabled());
    // Asked of the database and not of the page, to show that the refused registration really
    // stored nothing.
    EXPECT_TRUE(admin.registeredFingers(QStringLiteral("10002")).value.isEmpty());

    // Back to the first employee.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("rey"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(employees->count(), 1);

    // Remove it: pick the row, press the button, answer the question with the keyboard.
    click(fingers->viewport(), fingers->visualItemRect(fingers->item(0, 0)).center());
    // Both timers are set before the button is pressed, because the click does not return while
    // the question is open. They fire inside the event loop of the modal box; set afterwards, they
    // would never be reached.
    QTimer::singleShot(200, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
    });
    // A second try with the mouse, in case the key did not answer the question. If the box has
    // closed by then, the cast gives null and nothing happens.
    QTimer::singleShot(400, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            click(box->button(QMessageBox::Yes));
    });
    // When this returns the question has been answered and the removal is done, so the results are
    // checked without waiting.
    click(removeButton);
    EXPECT_TRUE(message->text().contains(QLatin1String("removed"))) << message->text().toStdString();
    EXPECT_TRUE(hand->registeredFingers().isEmpty());
    EXPECT_EQ(admin.registeredFingers(QStringLiteral("10001")).value.size(), 0);
}

} // namespace
