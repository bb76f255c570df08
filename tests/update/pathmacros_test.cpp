#include "orvexerror.h"
#include "pathmacros.h"

#include <gtest/gtest.h>

namespace {

SpecialFolders folders()
{
    SpecialFolders f;
    f.win = "C:\\Windows";
    f.sys = "C:\\Windows\\System32\\";
    f.app = "/opt/orvex";
    f.tmp = "/tmp/";
    f.doc = "\\\\server\\share\\";
    f.pf = "C:\\";
    f.lad = "/home/u/.local/share";
    return f;
}

TEST(PathMacros, ConvertPrefixNormalisesFolders)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"WIN", "C:\\Windows"},           // drive folders lose the appended '\' again
        {"sys", "C:\\Windows\\System32"}, // any case
        {"APP", "/opt/orvex"},            // a leading '/' is a root as a drive letter is
        {"TMP", "/tmp"},
        {"DOC", "\\\\server\\share\\."}, // other folders read as "folder\."
        {"PF", "C:\\."},                 // shorter than four characters
        {"XYZ", "."},                    // unknown name
    };
    for (const auto &c : cases)
        EXPECT_EQ(convertPrefix(c.name, folders()), c.expected) << c.name;
    // A bare root keeps its separator and reads as "root\." as "C:\" does.
    SpecialFolders root = folders();
    root.win = "/";
    EXPECT_EQ(convertPrefix("WIN", root), "/.");
}

TEST(PathMacros, LocalApplicationDataMissingThrows)
{
    SpecialFolders f = folders();
    f.lad.clear();
    try {
        convertPrefix("LAD", f);
        FAIL() << "no exception";
    } catch (const OrvexError &e) {
        EXPECT_EQ(e.message(), "Could not find Local Application Data folder location.");
    }
}

TEST(PathMacros, ExpandScansInsertedTextAgain)
{
    auto convert = [](const QString &name) -> QString {
        if (name == "A")
            return "[{B}]";
        if (name == "B")
            return "b";
        if (name == "EMPTY")
            return {};
        if (name == "SELF")
            return "{SELF}";
        return ".";
    };
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"{a}\\x", "[b]\\x"},     // name upper-cased, insertion re-scanned
        {"x{y", "x{y"},           // unmatched '{' stays
        {"{{A}", "."},            // a second brace while one is open belongs to the name
        {"{EMPTY}z", "{EMPTY}z"}, // an empty result leaves the macro
        {"}{B}", "}b"},
        {"{Q}{B}", ".b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandPrefixes(c.text, convert), c.expected) << c.text;
    // A folder that names itself must not expand for ever.
    EXPECT_TRUE(expandPrefixes("{SELF}", convert).startsWith("{SELF}"));
}

} // namespace
