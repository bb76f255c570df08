/*
 * Checks that ProfileFile parses INI-style text into sections and typed values, and that
 * ControlFile::read turns such a profile into update, action, file-list and dialog settings. Each
 * ControlFile case goes through readText, which builds the profile from raw bytes, so the parser
 * and the mapping are tested together. The expected values pin down defaults, fallbacks and the
 * limit placed on the file count.
 */
#include "controlfile.h"
#include "profilefile.h"

#include <gtest/gtest.h>

namespace {

// Wraps the text in a ProfileFile and reads it with the given language suffix; an empty language
// selects the unsuffixed sections, as the first read in LanguageSuffixChoosesTheTextSections
// shows.
ControlFile readText(const char *text, const QString &language = {})
{
    return ControlFile::read(ProfileFile::fromBytes(QByteArray(text)), language);
}

TEST(ProfileFile, NamesWithoutCaseFirstEntryWinsQuotesAndBlanksDropped)
{
    const ProfileFile p = ProfileFile::fromBytes("stray=1\r\n"
                                                 "[Update]\r\n"
                                                 "  NewVersion =  2.3  \r\n"
                                                 "newversion=9.9\r\n"
                                                 "; comment=1\r\n"
                                                 "descr=\"quoted text\"\r\n"
                                                 "[UPDATE]\r\n"
                                                 "signature=WebUpdate\r\n");
    // Lookups ignore case in both section and key, the first of two entries wins (2.3, not 9.9),
    // and spaces round the value are trimmed; surrounding double quotes are stripped as well.
    EXPECT_EQ(p.readString("update", "newversion"), "2.3");
    EXPECT_EQ(p.readString("update", "descr"), "quoted text");
    // [UPDATE] merges into the same section as [Update], so its signature key is found.
    EXPECT_EQ(p.readString("Update", "SIGNATURE"), "WebUpdate");
    // A line starting with ; is a comment, and stray=1, which comes before any section header,
    // belongs to no section.
    EXPECT_FALSE(p.hasKey("update", "; comment"));
    EXPECT_FALSE(p.hasKey("update", "stray"));
    EXPECT_EQ(p.readString("missing", "key", "fallback"), "fallback");
}

TEST(ProfileFile, IntegersAreDecimalAndBooleansTrueOnlyForOne)
{
    const ProfileFile p = ProfileFile::fromBytes("[s]\n"
                                                 "dec=42\nneg=-7\nhex=0x10\njunk=12abc\nempty=\nbig=4294967296\n"
                                                 "one=1\ntwo=2\nyes=yes\n");
    const struct {
        const char *key;
        int expected;
    } cases[] = {{"dec", 42}, {"neg", -7}, {"hex", 5}, {"junk", 5}, {"empty", 5}, {"big", 5}, {"absent", 5}};
    for (const auto &c : cases)
        EXPECT_EQ(p.readInteger("s", c.key, 5), c.expected) << c.key;
    // Only the text 1 is true; 2 is a readable false, while yes is no number at all and falls back
    // to the default.
    EXPECT_TRUE(p.readBool("s", "one", false));
    EXPECT_FALSE(p.readBool("s", "two", true));
    EXPECT_FALSE(p.readBool("s", "yes", false));
    EXPECT_TRUE(p.readBool("s", "yes", true)); // unreadable: the default
    EXPECT_TRUE(p.readBool("s", "absent", true));
}

TEST(ControlFile, DefaultsOfAnEmptyFile)
{
    const ControlFile c = readText("");
    EXPECT_EQ(c.update.newSize, 0);
    // With no data the checksum is -1 and the size 0; of the dialog texts checked here, the EULA
    // caption is the only one whose default is empty.
    EXPECT_EQ(c.update.newChecksum, -1);
    EXPECT_FALSE(c.application.appUpdate);
    EXPECT_EQ(c.fileCount, 0);
    EXPECT_TRUE(c.files.isEmpty());
    EXPECT_EQ(c.dialogs.whatsNewCaption, "What's new");
    EXPECT_EQ(c.dialogs.whatsNewOk, "Ok");
    EXPECT_EQ(c.dialogs.whatsNewCancel, "Cancel");
    EXPECT_EQ(c.dialogs.eulaCaption, "");
    EXPECT_EQ(c.dialogs.eulaAccept, "I accept");
    EXPECT_EQ(c.dialogs.eulaNotAccept, "I do not accept");
}

TEST(ControlFile, CountBeyondTheSectionsGivesEmptyItems)
{
    // count=3 with only a [FILE1] section still yields three items, and the two without a section
    // keep their defaults.
    const ControlFile c = readText("[files]\ncount=3\n"
                                   "[FILE1]\nurl=http://h/a.bin\ntargetdir={APP}\\sub\nnewchecksum=x\n"
                                   "mandatory=1\npreselect=0\nhidden=1\ncompressed=1\nfilesize=100\n");
    ASSERT_EQ(c.files.size(), 3);
    EXPECT_EQ(c.files[0].URL, "http://h/a.bin");
    EXPECT_EQ(c.files[0].TargetDir, "{APP}\\sub"); // expanded by the component
    // newchecksum=x is not a number, so the checksum stays -1.
    EXPECT_EQ(c.files[0].NewCheckSum, -1);
    EXPECT_TRUE(c.files[0].Mandatory);
    EXPECT_FALSE(c.files[0].Preselect);
    EXPECT_TRUE(c.files[0].Hidden);
    EXPECT_TRUE(c.files[0].Compressed);
    EXPECT_EQ(c.files[0].FileSize, 100);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(c.files[i].URL.isEmpty());
        EXPECT_TRUE(c.files[i].Preselect);
        EXPECT_EQ(c.files[i].NewCheckSum, -1);
    }
}

TEST(ControlFile, HostileCountIsCapped)
{
    const ControlFile c = readText("[files]\ncount=2147483647\n");
    // fileCount keeps the stated value, while the list built from it stops at
    // ControlFile::maxFiles.
    EXPECT_EQ(c.fileCount, 2147483647);
    EXPECT_EQ(c.files.size(), ControlFile::maxFiles);
}

TEST(ControlFile, LineBreaksInMessageAndQueryOnly)
{
    const ControlFile c = readText("[action]\nmsg=first\\nsecond\nquery=go on?\\n\\nreally\n"
                                   "runbeforeparam=a\\nb\n");
    // The two-character escape backslash-n becomes a carriage return only in msg and query;
    // runbeforeparam keeps the backslash and n as written.
    EXPECT_EQ(c.action.msg, "first\rsecond");
    EXPECT_EQ(c.action.query, "go on?\r\rreally");
    EXPECT_EQ(c.action.runBeforeParam, "a\\nb");
}

TEST(ControlFile, LanguageSuffixChoosesTheTextSections)
{
    const char *text = "[whatsnew]\nfile=new.txt\ncaption=News\n[whatsnewDE]\nfile=neu.txt\n"
                       "[eulaDE]\nfile=lizenz.txt\n";
    EXPECT_EQ(readText(text).dialogs.whatsNewFile, "new.txt");
    const ControlFile de = readText(text, "DE");
    // With DE, keys in [whatsnewDE] and [eulaDE] win, and a key absent there, such as caption,
    // still comes from [whatsnew].
    EXPECT_EQ(de.dialogs.whatsNewFile, "neu.txt");
    EXPECT_EQ(de.dialogs.eulaFile, "lizenz.txt");
    EXPECT_EQ(de.dialogs.whatsNewCaption, "News");
}

} // namespace
