// Sealing a template and opening it: bound to its employee and finger, under the right key only.
#include "privacy/TemplateKeyFile.h"
#include "privacy/TemplateKeyRing.h"
#include "privacy/TemplateProtection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The explicit 8 keeps the NUL bytes of the header. The 200 equal bytes after it make a long run
// that would be easy to find if sealing left it readable.
const QByteArray kRecord = QByteArray("FMR\0 20\0", 8) + QByteArray(200, 'm');

TEST(TemplateProtectionTest, SealedRowOpensOnlyAsItWasSealed)
{
    const TemplateKey key = TemplateKey::generate();
    const TemplateProtection protection({key});
    const QByteArray sealed = protection.seal(QStringLiteral("100"), 2, kRecord);
    ASSERT_TRUE(TemplateProtection::isSealed(sealed));
    EXPECT_FALSE(sealed.contains(kRecord.mid(8, 40))) << "the minutiae are readable in the sealed row";
    // The same record sealed twice for the same finger must give different bytes; otherwise equal
    // templates could be recognized in the table without a key.
    EXPECT_NE(sealed, protection.seal(QStringLiteral("100"), 2, kRecord)) << "a nonce was used twice";

    QByteArray flipped = sealed;
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x01);
    QByteArray otherKeyId = sealed;
    // Byte 8 belongs to the key id, so this row names a key nobody has. The outcome is therefore
    // UnknownKey and not Damaged, even though a byte was changed.
    otherKeyId[8] = char(otherKeyId.at(8) ^ 0x01);
    using Outcome = TemplateProtection::Outcome;
    struct Case
    {
        const char *name;
        // A reference, so each protection used in the table has to outlive it; that is why
        // otherKey and none are named variables.
        const TemplateProtection &with;
        QString empNum;
        int finger;
        QByteArray stored;
        Outcome outcome;
    };
    const TemplateProtection otherKey({TemplateKey::generate()});
    const TemplateProtection none;
    // Damaged means the key was found but the row doesn't belong here or was altered; UnknownKey
    // means it could not be tried at all. A row cut to 30 bytes still counts as sealed and is
    // Damaged, never Plain. A plain record passes even without a key, so databases not yet sealed
    // keep working.
    const Case cases[] = {
        {"as sealed", protection, QStringLiteral("100"), 2, sealed, Outcome::Opened},
        {"number with blanks, as the masters pad it", protection, QStringLiteral(" 100 "), 2, sealed, Outcome::Opened},
        {"moved to another employee", protection, QStringLiteral("200"), 2, sealed, Outcome::Damaged},
        {"moved to another finger", protection, QStringLiteral("100"), 3, sealed, Outcome::Damaged},
        {"a byte changed", protection, QStringLiteral("100"), 2, flipped, Outcome::Damaged},
        {"cut short", protection, QStringLiteral("100"), 2, sealed.left(30), Outcome::Damaged},
        {"key id changed", protection, QStringLiteral("100"), 2, otherKeyId, Outcome::UnknownKey},
        {"another key", otherKey, QStringLiteral("100"), 2, sealed, Outcome::UnknownKey},
        {"no key", none, QStringLiteral("100"), 2, sealed, Outcome::UnknownKey},
        {"a plain record passes", none, QStringLiteral("100"), 2, kRecord, Outcome::Plain},
    };
    for (const Case &c : cases) {
        const TemplateProtection::Opening opened = c.with.open(c.empNum, c.finger, c.stored);
        EXPECT_EQ(opened.outcome, c.outcome) << c.name;
        // The record is compared only when the opening calls itself usable; for the other outcomes
        // nothing is expected of it.
        if (opened.usable()) {
            EXPECT_EQ(opened.record, kRecord) << c.name;
        }
    }
}

TEST(TemplateProtectionTest, KeyFileFollowsThePasswordFilesRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.key"));
    const TemplateKey key = TemplateKey::generate();
    // The function returns the error text, so an empty string means the file was written.
    ASSERT_EQ(writeNewTemplateKeyFile(path, key), QString());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. What is left must be read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(writeNewTemplateKeyFile(path, TemplateKey::generate()), QString()) << "an existing key was overwritten";

    const TemplateKeyRead read = readTemplateKeyFile(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // Also shows that the refused second write left the first key in place.
    EXPECT_EQ(read.key.id(), key.id());

    // Group read alone is enough to refuse the file, although its contents are still a good key.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const TemplateKeyRead open = readTemplateKeyFile(path);
    EXPECT_FALSE(open.ok());
    EXPECT_TRUE(open.error.contains(QStringLiteral("group or world access"))) << open.error.toStdString();

    const QString bad = dir.filePath(QStringLiteral("bad.key"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a key\n");
    file.close();
    // Access is made correct first, so that the error comes from the contents and not from the
    // permissions.
    QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(readTemplateKeyFile(bad).error.contains(QStringLiteral("does not hold a key")));
    EXPECT_TRUE(readTemplateKeyFile(dir.filePath(QStringLiteral("none.key"))).error.contains(QStringLiteral("does not exist")));
}

TEST(TemplateProtectionTest, AProgramWithoutTheDatabasesKeysMustNotStart)
{
    const TemplateKey key = TemplateKey::generate();
    const TemplateKey next = TemplateKey::generate();
    // The result is the message for the operator; an empty one means the program may start.
    EXPECT_EQ(missingTemplateKey(TemplateProtection(), {}), QString()) << "plain rows need no key";
    EXPECT_EQ(missingTemplateKey(TemplateProtection({key}), {key.id()}), QString());
    // During a rotation the database names two keys and both must be held. Their order differs
    // between the two lists here and doesn't matter.
    EXPECT_EQ(missingTemplateKey(TemplateProtection({next, key}), {key.id(), next.id()}), QString()) << "rotation";
    // No key at all and a wrong key get different messages, so whoever starts the program knows
    // whether to supply a file or to replace one.
    EXPECT_TRUE(missingTemplateKey(TemplateProtection(), {key.id()}).contains(QStringLiteral("no template key was given")));
    EXPECT_TRUE(missingTemplateKey(TemplateProtection({next}), {key.id()}).contains(QStringLiteral("is not the template key")));
}

} // namespace
