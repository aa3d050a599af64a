// The step files: every backend's steps read, and the three backends agree on them.
#include "database/schema/SchemaStepFile.h"
#include "database/schema/SchemaSteps.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = DatabaseSettings::Kind;

// The embedded backend's list is the reference and the two server backends are compared with it
// index by index. Number, name, description and additive flag must match; the statements are not
// compared, because each backend has its own SQL.
TEST(SchemaStepsTest, EveryBackendHasTheSameStepsFromOneWithoutGaps)
{
    const auto sqlite = SchemaSteps::compiled(Kind::Embedded);
    ASSERT_TRUE(sqlite.ok()) << sqlite.status.description().toStdString();
    ASSERT_FALSE(sqlite.value.isEmpty());
    EXPECT_EQ(sqlite.value.first().name, QStringLiteral("registered-at"));
    // newestVersion() takes no backend, so it is tied here to the embedded list; the loop below
    // then holds the other lists to the same last number.
    EXPECT_EQ(SchemaSteps::newestVersion(), sqlite.value.last().number);
    for (Kind kind : {Kind::PostgreSql, Kind::SqlServer}) {
        const auto steps = SchemaSteps::compiled(kind);
        ASSERT_TRUE(steps.ok()) << steps.status.description().toStdString();
        // The sizes must match before the inner loop runs, because it uses the same index on both
        // lists.
        ASSERT_EQ(steps.value.size(), sqlite.value.size()) << SchemaSteps::folderOf(kind).toStdString();
        for (qsizetype i = 0; i < steps.value.size(); ++i) {
            const SchemaStep &step = steps.value.at(i), &reference = sqlite.value.at(i);
            const std::string where = SchemaSteps::folderOf(kind).toStdString() + " step " + std::to_string(step.number);
            EXPECT_EQ(step.number, reference.number) << where;
            EXPECT_EQ(step.name, reference.name) << where;
            EXPECT_EQ(step.description, reference.description) << where;
            EXPECT_EQ(step.additive, reference.additive) << where;
        }
    }
}

TEST(SchemaStepsTest, StatementsAndBatchesAreSplitAsEachBackendRunsThem)
{
    // The function body has semicolons of its own between the $$ marks. Cutting at each one would
    // tear it apart after RETURN 1; so exactly two statements are expected, the second running on
    // to the closing $$;.
    const QString postgres = QStringLiteral("-- description: a function\n-- additive: yes\n"
                                            "CREATE TABLE t (x int);\n"
                                            "CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$\nBEGIN\n  RETURN 1;\nEND;\n$$;\n");
    const auto pg = SchemaStepFile::parse(QStringLiteral("002-a-function.sql"), postgres, Kind::PostgreSql);
    ASSERT_TRUE(pg.ok()) << pg.status.description().toStdString();
    EXPECT_EQ(pg.value.number, 2);
    EXPECT_EQ(pg.value.name, QStringLiteral("a-function"));
    EXPECT_EQ(pg.value.description, QStringLiteral("a function"));
    EXPECT_TRUE(pg.value.additive);
    ASSERT_EQ(pg.value.statements.size(), 2);
    EXPECT_TRUE(pg.value.statements.at(1).endsWith(QStringLiteral("$$;")));

    // Separator lines come in three spellings here: GO directly after the headers, go in lower
    // case and GO with blanks around it. The first has no SQL before it and must not yield an
    // empty batch. The semicolon inside the procedure does not split it either, which leaves two
    // batches.
    const QString tsql = QStringLiteral("-- description: a procedure\n-- additive: no\nGO\n"
                                        "ALTER TABLE t ADD x int NULL;\ngo\n"
                                        "CREATE PROCEDURE p AS\nSELECT 1;\n  GO  \n");
    const auto ms = SchemaStepFile::parse(QStringLiteral("003-a-procedure.sql"), tsql, Kind::SqlServer);
    ASSERT_TRUE(ms.ok()) << ms.status.description().toStdString();
    EXPECT_FALSE(ms.value.additive);
    EXPECT_EQ(ms.value.statements,
              (QStringList{QStringLiteral("ALTER TABLE t ADD x int NULL;"), QStringLiteral("CREATE PROCEDURE p AS\nSELECT 1;")}));
}

TEST(SchemaStepsTest, AFileThatDoesNotReadAsAStepIsRefusedByName)
{
    // Each row breaks one thing only. Rows with a bad file name carry a valid text, and rows with
    // a bad text carry a valid name, so the message can only come from the fault meant.
    const struct
    {
        const char *fileName;
        const char *text;
        // A piece of the expected message, matched with its case.
        const char *said;
    } cases[] = {
        {"2-short.sql", "-- description: x\n-- additive: yes\nSELECT 1;\n", "NNN-short-name.sql"},
        {"002_under.sql", "-- description: x\n-- additive: yes\nSELECT 1;\n", "NNN-short-name.sql"},
        {"000-zero.sql", "-- description: x\n-- additive: yes\nSELECT 1;\n", "from 001"},
        {"002-no-header.sql", "SELECT 1;\n", "description"},
        {"002-no-additive.sql", "-- description: x\nSELECT 1;\n", "additive"},
        {"002-maybe.sql", "-- description: x\n-- additive: maybe\nSELECT 1;\n", "yes or no"},
        {"002-header-late.sql", "SELECT 1;\n-- description: x\n-- additive: yes\n", "description"},
        {"002-empty.sql", "-- description: x\n-- additive: yes\n", "no statement"},
    };
    for (const auto &c : cases) {
        const auto step = SchemaStepFile::parse(QString::fromLatin1(c.fileName), QString::fromLatin1(c.text), Kind::Embedded);
        ASSERT_FALSE(step.ok()) << c.fileName;
        EXPECT_TRUE(step.status.description().contains(QString::fromLatin1(c.said))) << c.fileName << ": "
                                                                                     << step.status.description().toStdString();
    }
}

} // namespace

namespace {

TEST(SchemaStepsTest, AFolderWithAGapOrARepeatIsRefused)
{
    // Every file gets this same valid text, so a refusal can only come from the numbers in the
    // file names.
    const char header[] = "-- description: x\n-- additive: yes\nSELECT 1;\n";
    // In turn: 2 is missing between 1 and 3, 1 is there twice, and the list starts at 2. All three
    // must give the same message.
    const QStringList cases[] = {
        {QStringLiteral("001-a.sql"), QStringLiteral("003-c.sql")},
        {QStringLiteral("001-a.sql"), QStringLiteral("001-b.sql")},
        {QStringLiteral("002-b.sql")},
    };
    for (const QStringList &files : cases) {
        // Each case needs an empty folder. A 001-a.sql left from an earlier case would stand
        // before 002-b.sql and supply the number whose absence the last case tests.
        QTemporaryDir dir;
        for (const QString &name : files) {
            // The file closes at the end of each turn, which puts its text on disk before
            // fromFolder() reads the folder.
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(header);
        }
        const auto steps = SchemaSteps::fromFolder(dir.path(), Kind::Embedded);
        EXPECT_FALSE(steps.ok()) << files.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(steps.status.description().contains(QStringLiteral("without a gap"))) << files.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
