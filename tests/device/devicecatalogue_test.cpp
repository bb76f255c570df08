/*
 * Tests how the device catalogue is read and merged. Entry lines lose their PIC prefix and PIC17
 * parts are dropped. The first line read becomes the display text, and a missing file raises while
 * leaving the initial content. Merging places pack devices among the library's families in natural
 * order and adds ";---- PIC.." heading lines where a family needs one. The pack walk reads each
 * folder's catalogue in turn. LoadDeviceCatalogue reads from the working directory, so the tests
 * switch into a temporary data folder around the call and switch back.
 */
#include "devicecatalogue.h"
#include "orvexerror.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(CatalogueWalk, DropsPic17AndCutsThePrefix)
{
    // Only an exact leading "PIC" is cut, and the rest is kept to at most 20 characters, as the
    // 25-digit case shows. Entries starting "PIC17" vanish, even bare "PIC17". Lowercase,
    // indented, comment and empty lines pass unchanged.
    struct Case {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{"PIC17C42", "PIC17C44", "PIC16F84", "PIC17C756"}, {"16F84"}},
        {{"PIC", "PIC1234567890123456789012345", "pic16F84", ";--- PIC18 ---", ""},
         {"", "12345678901234567890", "pic16F84", ";--- PIC18 ---", ""}},
        {{"PIC17", "PIC1"}, {"1"}},
        {{" PIC16F84", "PIC16F84 "}, {" PIC16F84", "16F84 "}},
    };
    for (Case &c : cases) {
        QStringList entries = c.in;
        stripCatalogueEntries(entries);
        EXPECT_EQ(entries, c.out) << c.in.join('|').toStdString();
    }
}

// Loads the catalogue from a fresh data folder and restores the current directory afterwards.
class CatalogueFile : public testing::Test {
protected:
    DeviceCatalogue load(const QByteArray &bytes)
    {
        data.writeCatalogue(bytes);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(data.path());
        DeviceCatalogue catalogue;
        LoadDeviceCatalogue(catalogue);
        QDir::setCurrent(previous);
        return catalogue;
    }
    TestSupport::DataDir data;
};

TEST_F(CatalogueFile, DisplaysTheFirstLineAsRead)
{
    // The byte-order mark and the CR are stripped before the first line becomes the text, and
    // PIC17C42 is dropped from the entries.
    const DeviceCatalogue c = load("\xEF\xBB\xBFPIC16F84\r\nPIC17C42\nPIC12F675\n");
    EXPECT_EQ(c.text, QStringLiteral("PIC16F84"));
    EXPECT_EQ(c.entries, QStringList({"16F84", "12F675"}));
}

TEST_F(CatalogueFile, LastLineWithoutBreakIsKept)
{
    EXPECT_EQ(load("PIC10F200\nPIC10F202").entries, QStringList({"10F200", "10F202"}));
}

TEST_F(CatalogueFile, EmptyFileKeepsTheDisplayedText)
{
    // With no lines, the text keeps the catalogue's initial value.
    const DeviceCatalogue c = load("");
    EXPECT_EQ(c.text, QStringLiteral("Select an MCU"));
    EXPECT_TRUE(c.entries.isEmpty());
}

TEST(CatalogueMissing, RaisesAndKeepsDesignContent)
{
    TestSupport::DataDir data;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(data.path());
    DeviceCatalogue catalogue;
    EXPECT_THROW(LoadDeviceCatalogue(catalogue), OrvexError);
    QDir::setCurrent(previous);
    // A failed load leaves the initial single empty entry untouched.
    EXPECT_EQ(catalogue.entries, QStringList({QString()}));
    EXPECT_EQ(catalogue.text, QStringLiteral("Select an MCU"));
}

} // namespace

namespace {

TEST(CatalogueMerge, PackDevicesTakeTheirFamilysPlaceOnce)
{
    // The first family, 10F, has no heading line; each later family opens with one.
    const QStringList library{"10F200",       ";---- PIC12F", "12F675", "12F683",
                              ";---- PIC16F", "16F84",        "16F628", "16F877A"};
    struct Case {
        const char *what;
        QStringList added;
        QStringList merged;
    } cases[] = {
        {"within a family, digit runs by value",
         {"16F88", "16F18877"},
         {"10F200", ";---- PIC12F", "12F675", "12F683", ";---- PIC16F", "16F84", "16F88", "16F628",
          "16F877A", "16F18877"}},
        {"the library's spelling wins, each device once",
         {"16f84", "12F683", "16F88", "16F88", ";---- PIC16F", ""},
         {"10F200", ";---- PIC12F", "12F675", "12F683", ";---- PIC16F", "16F84", "16F88", "16F628",
          "16F877A"}},
        {"a family between two, before the next one's opening line",
         {"16LF1829", "12LF1552"},
         {"10F200", ";---- PIC12F", "12F675", "12F683", ";---- PIC12LF", "12LF1552", ";---- PIC16F",
          "16F84", "16F628", "16F877A", ";---- PIC16LF", "16LF1829"}},
        {"a family after the last",
         {"18F47Q43", "18F26K42"},
         {"10F200", ";---- PIC12F", "12F675", "12F683", ";---- PIC16F", "16F84", "16F628",
          "16F877A", ";---- PIC18F", "18F26K42", "18F47Q43"}},
        {"a family before the first, which then opens with a line of its own",
         {"10F320", "6X1"},
         {"6X1", ";---- PIC10F", "10F200", "10F320", ";---- PIC12F", "12F675", "12F683",
          ";---- PIC16F", "16F84", "16F628", "16F877A"}},
    };
    // Case two shows that added entries match the library regardless of case, that duplicates
    // collapse, and that heading or empty lines in the added list are ignored. In case five, 10F
    // gains a heading once 6X1 comes before it.
    for (const Case &c : cases)
        EXPECT_EQ(mergeCatalogueEntries(library, c.added), c.merged) << c.what;

    // Before any library is read the box holds one empty entry.
    EXPECT_EQ(mergeCatalogueEntries({QString()}, {"18F47Q43", "16F18877"}),
              QStringList({"", "16F18877", ";---- PIC18F", "18F47Q43"}));
    // A device the library lists twice (a hand-edited list) stays as it is.
    EXPECT_EQ(mergeCatalogueEntries({"16F84", "16F84"}, {"16F84"}),
              QStringList({"16F84", "16F84"}));
}

TEST(CatalogueMerge, PackCataloguesAreWalkedAndUnreadableOnesSkipped)
{
    TestSupport::DataDir first;
    first.writeCatalogue("PIC18F47Q43\n;---- PIC16F\nPIC17C42\nPIC16F18877\n");
    TestSupport::DataDir second;
    second.writeCatalogue("PIC16F15376\n");
    TestSupport::DataDir empty;
    // An empty folder name is no folder: it must not bring in the library in the working
    // directory.
    TestSupport::DataDir library;
    library.writeCatalogue("PIC16F84\n");
    const QString previous = QDir::currentPath();
    // The working directory holds a catalogue, so wrongly reading the empty name would show up as
    // an extra 16F84.
    QDir::setCurrent(library.path());
    const QStringList entries =
        packCatalogueEntries({first.path(), empty.path(), QString(), second.path()});
    QDir::setCurrent(previous);
    // Each readable catalogue is stripped as loading strips it (PIC17C42 gone, prefix cut), and
    // the results are joined in folder order. The empty folder and the empty name add nothing.
    EXPECT_EQ(entries, QStringList({"18F47Q43", ";---- PIC16F", "16F18877", "16F15376"}));
}

} // namespace
