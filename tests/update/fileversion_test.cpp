#include "fileversion.h"
#include "updatefixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileVersion, ParseVersionTable)
{
    const quint32 absent = 0xFFFFFFFFu;
    const struct {
        const char *text;
        quint32 high;
        quint32 low;
    } cases[] = {
        {"2.3", 0x00020003, 0},
        {"2.2.5.1", 0x00020002, 0x00050001},
        {"1,2,3,4", 0x00010002, 0x00030004},
        {"1,2.5,3", 0x00010002, 0x00030000}, // a comma makes ',' the separator
        {"7", 0x00070000, 0},
        {"1.2.3", 0x00010002, 0x00030000},
        {"1.2.3.x", 0x00010002, absent},      // fourth part must be a number
        {"1.2.3.4.5", 0x00010002, absent},    // a fifth part spoils the fourth
        {"1.70000", 0x00011170, 0},           // parts after the first are cut to 16 bits
        {"abc", absent, absent},
        {"", absent, absent},
    };
    for (const auto &c : cases) {
        const FileVersion v = ParseVersion(c.text);
        EXPECT_EQ(v.high, c.high) << c.text;
        EXPECT_EQ(v.low, c.low) << c.text;
    }
}

TEST(FileVersion, FormatAndCompare)
{
    EXPECT_EQ(FormatVersion(ParseVersion("2.3")), "2.3.0.0");
    EXPECT_EQ(FormatVersion(FileVersion()), "65535.65535.65535.65535");
    EXPECT_TRUE(ParseVersion("2.3").newerThan(ParseVersion("2.2.5.1")));
    EXPECT_FALSE(ParseVersion("2.2.5.1").newerThan(ParseVersion("2.2.5.1")));
    EXPECT_TRUE(ParseVersion("2.2.5.2").newerThan(ParseVersion("2.2.5.1")));
    // Signed comparison: a first part of 32768 or more counts as negative.
    EXPECT_FALSE(ParseVersion("40000.0").newerThan(ParseVersion("1.0")));
    // An absent local version (all bits set, -1 signed) is older than any real one.
    EXPECT_TRUE(ParseVersion("0.1").newerThan(FileVersion()));
}

TEST(FileVersion, GetFileVersionReadsTheVersionSection)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("Orvex.exe");
    ASSERT_TRUE(UpdateFixtures::writeVersionedProgram(program, "2.2.5.1"));
    const FileVersion v = GetFileVersion(program);
    EXPECT_EQ(v.high, 0x00020002u);
    EXPECT_EQ(v.low, 0x00050001u);
    EXPECT_FALSE(GetFileVersion("/bin/true").present());
    EXPECT_FALSE(GetFileVersion(dir.filePath("missing")).present());
}

} // namespace
