// The employee-number box: accepted keys, transaction keys, lookup while
// typing, the answer to the repeat question, focus loss and clearing.
#include "kiosk/KioskFixture.h"

#include "kiosk/SystemColours.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace {
// Character code 8, the backspace control character, as it would arrive from a key press.
const QChar kBackspace(8);
}

// One run of key presses, with the number and the transaction label expected after the last key.
struct KeyCase
{
    const char *name;
    QString keys;
    QString number;
    QString transType;
};

// KioskFixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class KeyAcceptanceTest : public KioskFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyAcceptanceTest, TypesOnlyWhatTheBoxTakes)
{
    open();
    type(GetParam().keys);
    EXPECT_EQ(number()->text(), GetParam().number);
    EXPECT_EQ(screen().lblTransType->text(), GetParam().transType);
}

// In "*1a 2\r3x" the star sets OUT, then a, space, Enter and x are dropped and 1, 2, 3 remain. In
// "/123*45" the star discards 123 before 45 is typed. Of the eleven digits after the slash, the
// last is refused. Character 22 is what Ctrl+V produces as a control character.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyAcceptanceTest,
    ::testing::Values(KeyCase{"DigitsBeforeATransactionAreThrownAway", QStringLiteral("12") + kBackspace + "3",
                              "", ""},
                      KeyCase{"TransactionThenDigits", "/123", "123", "IN"},
                      KeyCase{"LettersSpacesAndEnterAreThrownAway", "*1a 2\r3x", "123", "OUT"},
                      KeyCase{"BackspaceRemovesTheLastDigit", QStringLiteral("-123") + kBackspace, "12", "VERIFY"},
                      KeyCase{"TransactionKeyStartsAFreshEntry", "/123*45", "45", "OUT"},
                      KeyCase{"NoEleventhCharacter", "/12345678901", "1234567890", "IN"},
                      KeyCase{"PasteCharacterIsThrownAway", QStringLiteral("/12") + QChar(22), "12", "IN"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Covers two ways for text to get into a line edit without single key presses. The text holds a
// space, a quote and a letter, none of which the box takes when typed.
TEST_F(KioskFixture, OnlyTypedKeysReachTheNumberBox)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("/12");
    // An input method's commit would bypass the key handler.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("10234 'x"));
    // sendEvent delivers the event before it returns, so the box can be checked at once.
    QCoreApplication::sendEvent(number(), &commit);
    EXPECT_EQ(number()->text(), QStringLiteral("12"));

    // The middle button pastes the X11 selection where the platform has one.
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The skip comes after the input method part, so that part is checked on platforms without a
    // selection too.
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "no selection clipboard on this platform";
    clipboard->setText(QStringLiteral("34 'x"), QClipboard::Selection);
    QTest::mouseClick(number(), Qt::MiddleButton);
    EXPECT_EQ(number()->text(), QStringLiteral("12"));
}

// The keys '/', '*' and '-' stand for codes 1, 3 and 5. The label's colour depends on the site:
// green for PASKEN, blue for the two others tried.
TEST_F(KioskFixture, TransactionKeySetsCodeColourPromptAndEmptiesTheFields)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    setPhoto("10234", jpegBytes());
    struct Case
    {
        const char *site;
        QChar key;
        qint16 code;
        QColor colour;
    } cases[] = {{"ORV", '/', 1, QColor(0, 0, 255)},
                 {"ORV", '*', 3, QColor(0, 0, 255)},
                 {"TELB", '-', 5, QColor(0, 0, 255)},
                 {"PASKEN", '/', 1, QColor(0, 128, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        open(QString::fromLatin1(c.site));
        // Fills number, name and photo first; on a fresh screen the checks for empty fields would
        // prove nothing.
        type(QStringLiteral("/10234"));
        // No finger is read in this test, so the fingerprint picture is put in by hand.
        screen().imgFingerPrint->setPicture(QImage(10, 10, QImage::Format_RGB32));
        type(QString(c.key));
        EXPECT_EQ(form->state().Transaction, TransactionKind(c.code));
        EXPECT_EQ(fore(screen().lblTransType), c.colour);
        EXPECT_EQ(number()->text(), QString());
        EXPECT_EQ(screen().lblFileValue(1)->text(), QString());
        EXPECT_EQ(screen().lblFileValue(2)->text(), QString());
        EXPECT_FALSE(screen().imgPhoto->hasPicture());
        EXPECT_FALSE(screen().imgFingerPrint->hasPicture());
        EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Enter employee # and place your finger on the sensor."));
        EXPECT_EQ(back(screen().lblInfo), SystemColours::buttonFace());
    }
}

// Sites differ in the table they search, the column they compare and the number of digits they
// wait for. ORV finds nothing at 1 or 12 and the tbpMaster row at 123, while WUK already finds its
// tbcMaster row at 1.
TEST_F(KioskFixture, LookupThresholdsPerSite)
{
    // One row per site holds the numbers 1, 12 and 123 where that site looks.
    for (const char *n : {"1", "12", "123"}) {
        addEmployee(n, "Tbp", "Row", {}, "NUR", "tbpMaster");
        // The employee number here starts with "c", which cannot be typed, so this row can only be
        // found by its machine number, as PASKEN does.
        addEmployee(QStringLiteral("c") + n, "Tbc", "Machine", {}, "NUR", "tbcMaster", QString::fromLatin1(n));
        addEmployee(n, "Tbc", "Number", {}, "NUR", "tbcMaster");
    }
    // The expected names end in a space because the rows have no middle name to give an initial.
    struct Case
    {
        const char *site;
        const char *typed;
        const char *shown;
    } cases[] = {
        {"ORV", "1", ""},   {"ORV", "12", ""},  {"ORV", "123", "Tbp, Row "},
        {"GIRT", "12", ""}, {"GIRT", "123", "Tbc, Number "},
        {"PASKEN", "1", "Tbc, Machine "},       {"WUK", "1", "Tbc, Number "},
        {"WUK", "12", "Tbc, Number "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.site) + " " + c.typed);
        open(QString::fromLatin1(c.site));
        type(QStringLiteral("/") + QString::fromLatin1(c.typed));
        EXPECT_EQ(screen().lblFileValue(1)->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(KioskFixture, TypingAnUnknownNumberEmptiesTheFieldsAndKeepsTheNumber)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("/10234");
    // Makes sure the name was really shown before the next digit has to remove it.
    ASSERT_EQ(screen().lblFileValue(1)->text(), QStringLiteral("Reyes, Ana L."));
    type("9");
    EXPECT_EQ(number()->text(), QStringLiteral("102349"));
    EXPECT_EQ(screen().lblFileValue(1)->text(), QString());
    EXPECT_EQ(screen().lblFileValue(2)->text(), QString());
    // Typing stopped the 5-second return: the number and prompt stay.
    EXPECT_FALSE(timers["tmrList"].enabled);
}

TEST_F(KioskFixture, KeysAndTheOpenPanels)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez", "NUR", "tbcMaster");
    open("TELB");
    // An IN punch one minute old makes Process() ask the repeat question for the new IN instead of
    // saving it.
    addPunch("10234", clock.current.addSecs(-60), "1");
    type("/10234");
    form->session().Process();
    ASSERT_FALSE(screen().picInfo->isHidden());

    type("x");   // not accepted: the question stays
    EXPECT_FALSE(screen().picInfo->isHidden());

    type("2");   // any other accepted key: the panel goes, the digit is typed
    EXPECT_TRUE(screen().picInfo->isHidden());
    EXPECT_EQ(number()->text(), QStringLiteral("102342"));
    // Still just the punch added above: leaving the question with another key saved nothing.
    EXPECT_EQ(punchCount("10234"), 1);

    // "1" without the panel is an ordinary digit.
    type(QString(kBackspace) + "1");
    // The backspace took away the 2 typed earlier and the 1 was added: 102342 became 102341, with
    // no answer given to a question.
    EXPECT_EQ(number()->text(), QStringLiteral("102341"));

    // Any accepted key closes the time record and brings the clock back.
    screen().picLogs->show();
    screen().lblTimeToday->hide();
    timers["tmrLogs"].setEnabled(true);
    type(QString(kBackspace));
    EXPECT_TRUE(screen().picLogs->isHidden());
    EXPECT_FALSE(screen().lblTimeToday->isHidden());
    EXPECT_FALSE(timers["tmrLogs"].enabled);
}

TEST_F(KioskFixture, AcceptedKeysRestartTheFiveSecondTimerAndStopTheOthers)
{
    open();
    type("/");
    EXPECT_TRUE(timers["tmrList"].enabled);
    const int starts = timers["tmrList"].starts;
    timers["tmrMessage"].setEnabled(true);
    type("*");
    // FakeTimer counts only switches from off to on. One more start therefore shows that the
    // running timer was turned off first; enabling it again alone would leave the count as it was.
    EXPECT_EQ(timers["tmrList"].starts, starts + 1) << "the interval starts anew";
    EXPECT_FALSE(timers["tmrMessage"].enabled);
    type("1");   // a digit: the change of the text stops it again
    EXPECT_FALSE(timers["tmrList"].enabled);
}

TEST_F(KioskFixture, LosingTheFocusRecoloursTheBoxAndTakesTheFocusBack)
{
    open();
    form->show();
    // A widget gets the keyboard focus only in the active window, so the form is shown and
    // activated before the focus is moved.
    QApplication::setActiveWindow(form.get());
    number()->setFocus();
    screen().lblFileValue(1)->setFocus();
    // Lets posted events run, so that a focus change requested during the focus loss has taken
    // place before the checks.
    QApplication::processEvents();
    EXPECT_EQ(back(number()), QColor(242, 240, 255));
    EXPECT_EQ(fore(number()), QColor(0, 0, 0));
    EXPECT_EQ(QApplication::focusWidget(), number());
}
