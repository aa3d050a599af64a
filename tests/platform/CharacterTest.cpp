// The character file and the character window's request queue.
#include "platform/CharacterFile.h"
#include "platform/CharacterWindow.h"
#include "platform/DesktopCharacterService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Checks how character files are read and how the character window plays its requests. The file
// tests write small files into a temporary folder, or use the one that ships with the program, and
// look at the result's ok(), error and look. The window test queues three requests, then runs the
// event loop itself until the window is idle. The helper's QFile closes when it returns, so the
// content is on disk before a test reads the path.
QString write(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}
} // namespace

// Each content breaks one condition and the error must name it. "other.acs" has a usable version
// and name, so its format alone can cause the refusal.
TEST(CharacterFile, RefusesWhatIsNotOurCharacterFile)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;   // empty: no file at all
        const char *errorPart;
    } cases[] = {
        {"missing.acs", {}, "cannot be found"},
        {"garbled.acs", "\x01\x02 not json", "is not a character file"},
        {"other.acs", R"({"format": "something-else", "version": 1, "name": "GENIE"})", "is not a character file"},
        {"newer.acs", R"({"format": "dtr-character", "version": 2, "name": "GENIE"})", "version"},
        {"nameless.acs", R"({"format": "dtr-character", "version": 1})", "names no character"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empty content leaves the file unwritten, so the path points at nothing.
        const QString path = c.content.isEmpty() ? dir.filePath(QString::fromLatin1(c.name)) : write(dir, c.name, c.content);
        const CharacterFileResult read = CharacterFile::read(path);
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.errorPart))) << read.error.toStdString();
    }
}

TEST(CharacterFile, ReadsTheShippedGenie)
{
    // DTR_DATA_DIR has to be a string literal, since it is joined to the file name at compile
    // time.
    const CharacterFileResult read = CharacterFile::read(QStringLiteral(DTR_DATA_DIR "/genie.acs"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.look.name, QStringLiteral("GENIE"));
    EXPECT_EQ(read.look.voice, QStringLiteral("en-us"));
}

TEST(CharacterWindow, RequestsPlayInOrderAfterTheCallerReturns)
{
    CharacterLook look;
    look.name = QStringLiteral("GENIE");
    // Short times keep the test quick while each step still needs the event loop to run.
    look.showMs = 20;
    look.hideMs = 20;
    look.minimumSpeakMs = 30;
    look.msPerCharacter = 1;
    CharacterWindow window(look);
    window.requestShow();
    window.requestSpeak(QStringLiteral("Successfully Timed In!"));
    window.requestHide();
    // The requests are only queued here, so a caller is not held up by the animation.
    EXPECT_TRUE(window.playedRequests().isEmpty()) << "nothing plays inside the call";
    EXPECT_FALSE(window.isVisible());

    QString balloonSeen;
    QElapsedTimer waited;
    waited.start();
    // Each pass handles events for up to 20 ms. The limit of 5000 ms turns a queue that never
    // empties into a failed check below instead of a hanging test.
    while (!window.isIdle() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The text is caught while it is up, since the balloon need not still hold it once the
        // hide request has played.
        if (!window.balloonText().isEmpty())
            balloonSeen = window.balloonText();
    }
    EXPECT_TRUE(window.isIdle());
    EXPECT_EQ(window.playedRequests(),
              (QList<CharacterWindow::Request>{CharacterWindow::Request::Show, CharacterWindow::Request::Speak,
                                               CharacterWindow::Request::Hide}));
    EXPECT_EQ(balloonSeen, QStringLiteral("Successfully Timed In!")) << "the balloon shows the spoken text";
    EXPECT_FALSE(window.isVisible());
}
