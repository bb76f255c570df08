/*
 * Checks the text helpers against small inputs. Raw bytes are decoded by their byte-order mark, or
 * one character per byte without one. Text is split into lines at CR, LF or CRLF. Text is encoded
 * to UTF-8 with unpaired surrogate halves replaced. A file named with backslashes is read relative
 * to the working directory, and backslashes become slashes. Decode and split run as parameterised
 * suites whose cases carry their own names. The two file tests switch the process's working
 * directory and set it back before asserting.
 */
#include "filesystempath.h"
#include "orvexerror.h"
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The name becomes the suffix of the generated test name, so it may hold only letters, digits and
// underscores.
struct DecodeCase {
    const char *name;
    // Cases that hold NUL bytes pass an explicit length, since a QByteArray built from a bare C
    // string stops at the first NUL.
    QByteArray bytes;
    QString expected;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesByMarkOrWindows1252)
{
    EXPECT_EQ(TextFile::decode(GetParam().bytes), GetParam().expected);
}

// The last argument names each instance after its case, giving for example
// Encodings/DecodeTest.DecodesByMarkOrWindows1252/NulEndsText.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    testing::Values(
        DecodeCase{"Utf8Mark", QByteArray("\xEF\xBB\xBFPIC\xC3\xA9"), QStringLiteral("PIC\u00E9")},
        DecodeCase{"Utf16LeMark", QByteArray("\xFF\xFEP\0I\0C\0", 8), QStringLiteral("PIC")},
        DecodeCase{"Utf16BeMark", QByteArray("\xFE\xFF\0P\0I\0C", 8), QStringLiteral("PIC")},
        // Without a mark every byte is one Windows-1252 character, UTF-8 sequences included.
        DecodeCase{"NoMark", QByteArray("\x80\xA7\xC3\xA9"),
                   QStringLiteral("\u20AC\u00A7\u00C3\u00A9")},
        DecodeCase{"NulEndsText", QByteArray("AB\0CD", 5), QStringLiteral("AB")},
        DecodeCase{"NulEndsUtf16Text",
                   QByteArray("\xFF\xFE"
                              "A\0\0\0B\0",
                              8),
                   QStringLiteral("A")},
        // Half a code unit at the end of UTF-16 text is dropped; a lone surrogate is kept as it is.
        DecodeCase{"TruncatedUtf16",
                   QByteArray("\xFF\xFE"
                              "A\0B",
                              5),
                   QStringLiteral("A")},
        DecodeCase{"LoneSurrogate",
                   QByteArray("\xFF\xFE"
                              "\x00\xD8"
                              "A\0",
                              6),
                   QString(QChar(0xD800)) + QLatin1Char('A')},
        DecodeCase{"Empty", QByteArray(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

struct SplitCase {
    const char *name;
    QString text;
    // An empty text expects no lines at all, while a text holding only a break expects one empty
    // line; the two cases below keep these apart.
    QStringList lines;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAtEveryKindOfBreak)
{
    EXPECT_EQ(TextFile::splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitTest,
    testing::Values(SplitCase{"Mixed", QStringLiteral("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
                    SplitCase{"FinalBreakAddsNothing", QStringLiteral("a\nb\n"), {"a", "b"}},
                    SplitCase{"CrCrIsTwoBreaks", QStringLiteral("a\r\rb"), {"a", "", "b"}},
                    SplitCase{"LfCrIsTwoBreaks", QStringLiteral("a\n\rb"), {"a", "", "b"}},
                    SplitCase{
                        "KeepsSpacesAndEmptyLines", QStringLiteral(" a \n\n b"), {" a ", "", " b"}},
                    SplitCase{"OnlyABreak", QStringLiteral("\r\n"), {""}},
                    SplitCase{"Empty", QString(), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Half of a surrogate pair, wherever a text was cut, is U+FFFD (EF BF BD) in UTF-8; whole pairs
// and everything else stay as they are.
TEST(TextFile, EncodesHalfSurrogatePairsAsReplacementCharacters)
{
    // Together high and low form one valid pair; each case below uses them alone, doubled or out
    // of order.
    const QChar high(0xD83D), low(0xDE00); // U+1F600
    const struct {
        const char *name;
        QString text;
        QByteArray utf8;
    } cases[] = {
        {"whole pair", QString("a") + high + low, "a\xF0\x9F\x98\x80"},
        {"cut after the high half", QString("desc ") + high, "desc \xEF\xBF\xBD"},
        {"cut before the low half", QString(low) + "x", "\xEF\xBF\xBDx"},
        {"high half before a letter", QString(high) + "x" + high + low,
         "\xEF\xBF\xBDx\xF0\x9F\x98\x80"},
        {"two high halves", QString(high) + high + low, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"no surrogates", QStringLiteral("PIC\u00E9"), "PIC\xC3\xA9"},
        {"empty", QString(), QByteArray()},
    };
    // Streaming the case name labels which entry of the table failed.
    for (const auto &c : cases)
        EXPECT_EQ(TextFile::encodeUtf8(c.text), c.utf8) << c.name;
}

TEST(TextFile, ReadsBackslashPathsRelativeToWorkingDirectory)
{
    // The temporary directory and everything written into it are removed when the test ends.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("PIC");
    QFile f(dir.path() + "/PIC/DEVICES.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has a CRLF between the lines and no final break, so both splitting and the missing
    // last break are exercised through the file path.
    f.write("PIC16F84\r\nPIC12F675");
    f.close();

    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QStringList lines = TextFile::readLines("PIC\\DEVICES.txt");
    // The old directory is restored before the expectation so that the following tests run where
    // they started.
    QDir::setCurrent(previous);
    EXPECT_EQ(lines, QStringList({"PIC16F84", "PIC12F675"}));
}

TEST(TextFile, MissingFileRaisesTheOpenErrorWithAbsolutePath)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The message stays empty if nothing is thrown, and then the comparison below fails.
    QString message;
    try {
        TextFile::readLines("PIC\\DEVICES.txt");
    } catch (const OrvexError &e) {
        message = e.message();
    }
    QDir::setCurrent(previous);
    // The expected path is built from the canonical form of the temporary directory, so the error
    // must name the resolved absolute file and not the relative backslash name that was passed in.
    EXPECT_EQ(message,
              QStringLiteral("Cannot open file \"%1/PIC/DEVICES.txt\". No such file or directory")
                  .arg(QDir(dir.path()).canonicalPath()));
}

TEST(FileSystemPath, ConvertsEveryBackslash)
{
    EXPECT_EQ(toFileSystemPath("PIC\\PIC16F84.cfgtree"), "PIC/PIC16F84.cfgtree");
    // Each backslash is converted on its own, so a doubled one gives two slashes, and existing
    // slashes are kept.
    EXPECT_EQ(toFileSystemPath("a\\\\b/c"), "a//b/c");
}

} // namespace
