/*
 * Drives the whole kiosk screen without hardware or waiting, on a temporary payroll file. SetUp
 * prepares the folder, the database session and one department; a test then adds its employees and
 * punches, calls open() to build the form for a site, and types or ticks timers. The form works on
 * the fixture's own fakes, so a test can set the clock or a timer and see the effect at once.
 * Helpers that reach the screen need open() first, because form is null until then.
 */
#pragma once

#include "database/ConnectionRule.h"
#include "database/PunchDateFormat.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "kiosk/frmMain.h"
#include "kiosk/KioskFakes.h"
#include "controls/support/RecordingMessageBoxes.h"
#include "support/TempPayrollFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// gtest finds this overload through QString's namespace, the global one, and prints failed
// comparisons as readable text. It is inline because several test files include this header.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The kiosk screen on a real PAYROLL file, with a test clock, timers that tick
// on demand, a recording character and recorded message boxes.
class KioskFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The default locale holds for the whole process; fixing it keeps locale-dependent text,
        // such as dates, the same on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir(appFolder.path()).mkpath(QStringLiteral("Wallpaper"));
        QImage wallpaper(1076, 768, QImage::Format_RGB32);
        wallpaper.fill(QColor(200, 210, 230));
        // Written under appFolder because open() passes that path to the form as its application
        // folder.
        ASSERT_TRUE(wallpaper.save(appFolder.filePath(QStringLiteral("Wallpaper/Halcor.jpg")), "JPEG"));
        // A second session on the same file, as the kiosk would have its own.
        auto opened = EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost);
        ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
        // punchCount() later queries through this same session, while the helpers that add rows go
        // through payroll.
        state.DbConnection = std::move(opened.value);
        database = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(state));
        // NUR is the default department of addEmployee(), so its row is there before any employee.
        payroll.exec(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('NUR', 'Nursing')"));
    }

    // Builds the screen for a site and runs its start-up steps.
    frmMain &open(const QString &site = QStringLiteral("ORV"))
    {
        KioskServices services{*database, boxes, clock, timers, pendingEvents, characters,
                               [this] { ++clockSyncs; }, readerLink, site, QStringLiteral("T01"), appFolder.path()};
        // A second call replaces the form. The new one registers its timers under the same names,
        // so timers["..."] then reaches the new form's timers.
        form = std::make_unique<frmMain>(std::move(services));
        form->Form_Load();
        return *form;
    }

    KioskScreen &screen() { return form->screen(); }
    NumberTextBox *number() { return screen().txtFileValue(0); }

    void type(const QString &keys)
    {
        // One character at a time through the box's key handling; setting the text directly would
        // bypass the filter under test.
        for (QChar c : keys)
            number()->typeCharacter(c);
    }

    void addEmployee(const QString &empNum, const QString &last, const QString &first, const QVariant &middle,
                     const QVariant &department = QStringLiteral("NUR"),
                     const QString &table = QStringLiteral("tbpMaster"), const QVariant &machineNum = {})
    {
        payroll.addEmployee(empNum, last, first, middle, department, table, machineNum);
    }

    void setPhoto(const QString &empNum, const QVariant &bytes, const QString &table = QStringLiteral("tbpMaster"))
    {
        // The table name is put into the statement because SQL placeholders can stand for values
        // only; the photo and the number are bound.
        payroll.exec(QStringLiteral("UPDATE %1 SET Photo = ? WHERE empnum = ?").arg(table), {bytes, empNum});
    }

    void addPunch(const QString &empNum, const QDateTime &at, const QString &type)
    {
        // Written straight into the table, past the kiosk's own checks, and under terminal T09
        // where open() uses T01.
        payroll.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                    "VALUES (?, ?, ?, 'x', 'T09')"),
                     {empNum, at.toString(PunchDateFormat::kStoredDateTime), type});
    }

    int punchCount(const QString &empNum)
    {
        auto rows = state.DbConnection->query(QStringLiteral("SELECT COUNT(*) FROM tbcHandPunch WHERE empnum = ?"),
                                              {empNum});
        return rows.value.value(0, 0).toInt();
    }

    // A small picture in real JPEG form, so that the screen can decode it as a photo.
    static QByteArray jpegBytes()
    {
        QImage image(40, 50, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    static QColor back(const QWidget *w) { return KioskScreen::backColor(w); }
    static QColor fore(const QWidget *w) { return KioskScreen::foreColor(w); }

    TempPayrollFile payroll;
    ConnectionState state;
    std::unique_ptr<SqlTimeKeepingDatabase> database;
    QTemporaryDir appFolder;
    RecordingMessageBoxes boxes;
    FakeClock clock;
    FakeTimerFactory timers;
    FakePendingEvents pendingEvents;
    FakeCharacterService characters;
    int clockSyncs = 0;
    // Does not own the link. It is set when the factory below runs, is null before that, and holds
    // only as long as the link's owner keeps it.
    QuietReaderLink *reader = nullptr;
    ReaderLinkFactory readerLink = [this](FingerprintHost &) {
        auto link = std::make_unique<QuietReaderLink>();
        reader = link.get();
        return link;
    };
    // Declared last and so destroyed first, while the clock, timers, database and other members it
    // was given still exist.
    std::unique_ptr<frmMain> form;
};
