// The document's rules for the output options, the error pane, the lexer's name lists and loading
// from a data folder, without any widget.
#include "configdocument.h"
#include "orvexerror.h"
#include "syntaxmanager.h"
#include "taglist.h"
#include "testsupport.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The "Watchdog off" option has no old-style name, so old-style output lists it as an error (the
// first setting has one, so the device offers the old style).
const QByteArray OneNamelessOption = "16X84\n"
                                     "\tCONFIG\n"
                                     "\t\tCP\n"
                                     "\t\t\tOff\n"
                                     "\t\t\t\tdesc = No protection\n"
                                     "\t\t\t\t__config = _CP_OFF\n"
                                     "\t\t\t\tconfig = CP = OFF\n"
                                     "\t\t\t\tselected = true\n"
                                     "\t\tWDTE\n"
                                     "\t\t\tWatchdog off\n"
                                     "\t\t\t\tdesc = Watchdog timer disabled\n"
                                     "\t\t\t\tconfig = WDTE = OFF\n"
                                     "\t\t\t\tselected = true\n";

class DocumentTest : public testing::Test {
protected:
    DocumentTest() : document(data.path())
    {
        data.addFixtureTree(QStringLiteral("16X84"), QStringLiteral("desc_lines"));
        data.addFixtureTree(QStringLiteral("12X508"), QStringLiteral("single_register"));
        data.addFixtureTree(QStringLiteral("BAD"), QStringLiteral("level_error"));
        data.writeTree(QStringLiteral("NAMELESS"), OneNamelessOption);
        document.setLexerLibrary(&library);
        QObject::connect(&document, &ConfigDocument::generated,
                         [this](const GeneratedText &text) { runs.append(text); });
    }

    QStringList words(const QString &rule) const
    {
        return FirstConditionTags(library.AnalyzerForFile(u"a.asm"), rule)->words();
    }

    // The working directory is never the data folder here: loads must not depend on it.
    TestSupport::DataDir data;
    SyntaxManager library;
    ConfigDocument document;
    QList<GeneratedText> runs;
};

TEST_F(DocumentTest, LoadsFromItsDataFolderWhateverTheWorkingDirectory)
{
    ASSERT_NE(QDir::currentPath(), QDir(data.path()).canonicalPath());
    EXPECT_TRUE(document.deviceExists(QStringLiteral("16X84")));
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.last().lines, document.lines());
    EXPECT_EQ(document.lines().first().left(35), ";----[16X84 Hardware Configuration]");
    EXPECT_TRUE(document.lines().join('\n').contains("FOSC = XT"));
    EXPECT_EQ(document.lexer(), runs.last().lexer);

    // Nothing loads for a missing device or a comment entry, and the text stays as it was.
    document.clear();
    runs.clear();
    for (const char *name : {"NOPE", ";16X84"}) {
        EXPECT_FALSE(document.deviceExists(name)) << name;
        EXPECT_FALSE(document.loadDevice(name)) << name;
    }
    EXPECT_TRUE(runs.isEmpty());

    // A file error names the file in the data folder.
    try {
        document.loadDevice(QStringLiteral("BAD"));
        ADD_FAILURE() << "a level error must throw";
    } catch (const OrvexError &e) {
        EXPECT_TRUE(e.message().startsWith("Invalid level (5)")) << e.message().toStdString();
    }
    // A file that cannot be opened is named by its absolute path in the data folder.
    ASSERT_TRUE(QDir(data.path()).mkpath("PIC/PICDIR.cfgtree"));
    try {
        document.loadDevice(QStringLiteral("DIR"));
        ADD_FAILURE() << "a file that cannot be opened must throw";
    } catch (const OrvexError &e) {
        const QString file = QDir(data.path()).absoluteFilePath("PIC/PICDIR.cfgtree");
        EXPECT_TRUE(e.message().startsWith("Cannot open file \"" + file + "\"."))
            << e.message().toStdString();
    }
}

// Each row sets one option after a load: whether the text is rebuilt, and the comment controls.
TEST_F(DocumentTest, OptionRulesAndRegeneratingOnlyOnAChange)
{
    struct Row {
        const char *what;
        std::function<void(ConfigDocument &)> change;
        bool regenerates;
        bool commentsEnabled, columnEnabled;
        int column;
    };
    const std::vector<Row> rows = {
        {"headers unchanged", [](ConfigDocument &d) { d.setHeaders(true); }, false, true, true, 30},
        {"headers off", [](ConfigDocument &d) { d.setHeaders(false); }, true, true, true, 30},
        {"tessel3 off", [](ConfigDocument &d) { d.setTessel3(false); }, true, true, true, 30},
        {"verify off", [](ConfigDocument &d) { d.setVerifyMcu(false); }, true, true, true, 30},
        {"style unchanged", [](ConfigDocument &d) { d.setStyle(OutputStyle::New); }, false, true,
         true, 30},
        {"old style", [](ConfigDocument &d) { d.setStyle(OutputStyle::Old); }, true, true, true,
         30},
        {"long lines", [](ConfigDocument &d) { d.setLongLines(true); }, true, false, false, 30},
        {"long lines, back to one per line",
         [](ConfigDocument &d) {
             d.setLongLines(true);
             d.setLongLines(false);
         },
         true, true, true, 30},
        {"comments off", [](ConfigDocument &d) { d.setComments(false); }, true, true, false, 30},
        {"comments off, then long lines and back",
         [](ConfigDocument &d) {
             d.setComments(false);
             d.setLongLines(true);
             d.setLongLines(false);
         },
         true, true, true, 30},
        {"column 40", [](ConfigDocument &d) { d.setCommentColumn(40); }, true, true, true, 40},
        {"column below the range", [](ConfigDocument &d) { d.setCommentColumn(-7); }, true, true,
         true, 0},
        {"column above the range", [](ConfigDocument &d) { d.setCommentColumn(1000); }, true, true,
         true, 80},
        {"column clamped to the present 80",
         [](ConfigDocument &d) {
             d.setCommentColumn(80);
             d.setCommentColumn(81);
         },
         true, true, true, 80},
    };
    for (const Row &row : rows) {
        ConfigDocument d(data.path());
        ASSERT_TRUE(d.loadDevice(QStringLiteral("16X84")));
        int generated = 0;
        QObject::connect(&d, &ConfigDocument::generated, [&] { ++generated; });
        row.change(d);
        EXPECT_EQ(generated > 0, row.regenerates) << row.what;
        EXPECT_EQ(d.options().commentsEnabled, row.commentsEnabled) << row.what;
        EXPECT_EQ(d.commentColumnEnabled(), row.columnEnabled) << row.what;
        EXPECT_EQ(d.options().commentColumn, row.column) << row.what;
    }

    // Long lines write no comment even though the box stays checked.
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    ASSERT_TRUE(document.lines().join('\n').contains("; Crystal"));
    document.setLongLines(true);
    EXPECT_TRUE(document.options().comments);
    EXPECT_FALSE(document.lines().join('\n').contains("; Crystal"));
}

TEST_F(DocumentTest, NoDeviceNoText)
{
    document.setHeaders(false);
    document.setCommentColumn(10);
    document.regenerate();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(document.lines().isEmpty());
    EXPECT_EQ(document.lexer(), "Tessel");
}

TEST_F(DocumentTest, ErrorPaneKeepsEveryRunsLines)
{
    EXPECT_EQ(document.errorLines(), QStringList{"ErrorsMemo"});
    ASSERT_TRUE(document.loadDevice(QStringLiteral("NAMELESS")));
    EXPECT_TRUE(document.lastErrorLines().isEmpty()); // new style names every option
    document.setStyle(OutputStyle::Old);
    EXPECT_EQ(document.lastErrorLines(), QStringList{"Watchdog off Not Found"});
    EXPECT_EQ(runs.last().newErrorLines, document.lastErrorLines());
    document.setHeaders(false);
    EXPECT_EQ(document.errorLines(),
              (QStringList{"ErrorsMemo", "Watchdog off Not Found", "Watchdog off Not Found"}));
    document.setStyle(OutputStyle::New);
    EXPECT_TRUE(document.lastErrorLines().isEmpty());
    EXPECT_EQ(document.errorLines().size(), 3);
}

TEST_F(DocumentTest, LoadPicksTheDevicesStyle)
{
    QList<StyleAvailability> styles;
    QObject::connect(&document, &ConfigDocument::styleAvailabilityChanged,
                     [&](const StyleAvailability &s) { styles.append(s); });
    ASSERT_TRUE(document.loadDevice(QStringLiteral("12X508"))); // legacy names only
    EXPECT_TRUE(document.options().oldStyle);
    ASSERT_EQ(styles.size(), 1);
    const StyleAvailability style = styles.first();
    EXPECT_FALSE(style.newChecked);
    EXPECT_FALSE(style.newEnabled);
    EXPECT_TRUE(document.lines().join('\n').contains("_CP_OFF"));

    document.clear();
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    EXPECT_FALSE(document.options().oldStyle);
}

TEST_F(DocumentTest, LexerNameListsFollowTheLoadedDevice)
{
    const QString oldRule = ConfigDocument::OldStyleNamesRule;
    const QString newRule = ConfigDocument::NewStyleNamesRule;
    // Until a device fills them, clearing leaves the lexer's own start names.
    document.clear();
    EXPECT_EQ(words(newRule), (QStringList{"CLKOUTEN", "FOSC"}));

    ASSERT_TRUE(document.loadDevice(QStringLiteral("12X508")));
    EXPECT_EQ(words(oldRule), (QStringList{"", "_CP_OFF", "_CP_ON", "_MCLRE_ON"}));
    EXPECT_EQ(words(newRule), (QStringList{"CLKOUTEN", "FOSC", "MCLRE"}));

    document.clear();
    EXPECT_EQ(words(oldRule), QStringList{QString()});
    EXPECT_EQ(words(newRule), QStringList{QString()});
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    EXPECT_EQ(words(newRule), (QStringList{"", "FOSC", "WDTE"}));
}

} // namespace
