// The document's rules for the output options, the error pane, the lexer's name lists, loading
// from a data folder and importing configuration text, without any widget.
#include "configdocument.h"
#include "orvexerror.h"
#include "syntaxmanager.h"
#include "taglist.h"
#include "testsupport.h"
#include "treenode.h"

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

// A typed name means the library's device whatever its letter case, blanks and "PIC" or "P"
// prefix, spelled as the library has it; otherwise it means none.
TEST_F(DocumentTest, TypedNamesFindTheLibrarysDevice)
{
    const QStringList catalogue{QString(), QStringLiteral("16X84"), QStringLiteral("12X508"),
                                QStringLiteral(";separator"), QStringLiteral("99NOFILE")};
    const struct {
        const char *typed;
        const char *device;
    } cases[] = {
        {"16X84", "16X84"},      {"16x84", "16X84"}, {"PIC16X84", "16X84"}, {"pic16x84", "16X84"},
        {" P12X508 ", "12X508"}, {"BAD", "BAD"},     {"16X9999", ""},       {"99NOFILE", ""},
        {";separator", ""},      {"", ""},           {"PIC", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(document.deviceNamed(QString::fromLatin1(c.typed), catalogue).toStdString(),
                  c.device)
            << c.typed;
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
    EXPECT_EQ(document.options().style, OutputStyle::Old);
    ASSERT_EQ(styles.size(), 1);
    const StyleAvailability style = styles.first();
    EXPECT_FALSE(style.newChecked);
    EXPECT_FALSE(style.newEnabled);
    EXPECT_TRUE(document.lines().join('\n').contains("_CP_OFF"));

    document.clear();
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    EXPECT_EQ(document.options().style, OutputStyle::New);

    // C text is written wherever the new style is, so a device that has it keeps the choice.
    document.setStyle(OutputStyle::C);
    EXPECT_TRUE(document.lines().join('\n').contains("#pragma config "));
    document.clear();
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    EXPECT_EQ(document.options().style, OutputStyle::C);
    EXPECT_EQ(document.lexer(), QStringLiteral("C"));
    document.clear();
    ASSERT_TRUE(document.loadDevice(QStringLiteral("12X508")));
    EXPECT_EQ(document.options().style, OutputStyle::Old);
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

QStringList chosen(const ConfigDocument &document)
{
    QStringList out;
    document.session().tree().forEach([&](TreeNode *n) {
        if (n->isChosen())
            out.append(n->parent()->text + QLatin1Char('=') + n->text);
        return true;
    });
    return out;
}

// What the import refuses leaves the loaded device and its choices as they were.
TEST_F(DocumentTest, ImportRefusesBeforeChangingAnything)
{
    const struct Case {
        const char *what;
        const char *loaded; // nullptr: none
        const char *text;
        const char *message;
    } cases[] = {
        {"no device anywhere", nullptr, " CONFIG WDTE = OFF\n",
         "The text names no device. Choose the device first."},
        {"device not in the library", "16X84", "\tLIST p=16F999\n CONFIG WDTE = OFF\n",
         "The text names device \"16F999\", which is not in the device library."},
        {"nothing configuration-like", "16X84", "#include <p16x84.inc>\nhello\n",
         "No configuration text found."},
        {"nothing at all", nullptr, "", "No configuration text found."},
    };
    for (const Case &c : cases) {
        document.clear();
        if (c.loaded) {
            ASSERT_TRUE(document.loadDevice(QLatin1String(c.loaded)));
            document.chooseOption(document.session().tree().first()->child(0)->child(0)->child(0));
        }
        const QStringList before = chosen(document);
        try {
            document.importText(QLatin1String(c.text));
            ADD_FAILURE() << c.what << ": must throw";
        } catch (const OrvexError &e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message)) << c.what;
        }
        EXPECT_EQ(document.loadedDevice(), QLatin1String(c.loaded)) << c.what;
        EXPECT_EQ(chosen(document), before) << c.what;
    }
}

TEST_F(DocumentTest, ImportGoesIntoTheDeviceTheTextNamesOrTheGivenOne)
{
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    document.chooseOption(document.session().tree().first()->child(0)->child(0)->child(0));

    // The named device replaces the loaded one, spelled as the catalogue lists it.
    ImportRequest request;
    request.catalogue = QStringList{QStringLiteral("NAMELESS")};
    ConfigImport imported = document.importText(
        QStringLiteral("\tlist p=nameless\n CONFIG WDTE = OFF\n CONFIG CP = MAYBE\n"), request);
    EXPECT_EQ(imported.device, "NAMELESS");
    EXPECT_EQ(document.loadedDevice(), "NAMELESS");
    EXPECT_EQ(chosen(document), QStringList{"WDTE=Watchdog off"});
    ASSERT_EQ(imported.match.unmatched.size(), 1);
    EXPECT_EQ(imported.match.unmatched[0].line, 3);
    EXPECT_TRUE(document.lines().join('\n').contains("WDTE = OFF"));

    // A given device stays; a text naming another one says so in what was not taken.
    request.device = QStringLiteral("NAMELESS");
    imported = document.importText(QStringLiteral("\tLIST p=16X84\n CONFIG CP = OFF\n"), request);
    EXPECT_EQ(imported.device, "NAMELESS");
    EXPECT_EQ(chosen(document), QStringList{"CP=Off"});
    ASSERT_EQ(imported.match.unmatched.size(), 1);
    EXPECT_EQ(imported.match.unmatched[0].problem, ConfigTextProblem::OtherDevice);
}

// A front end that shows the device loads it and marks the options its own way.
TEST_F(DocumentTest, ImportLoadsAndChoosesThroughTheRequest)
{
    ASSERT_TRUE(document.loadDevice(QStringLiteral("16X84")));
    QStringList loads;
    qsizetype marked = -1;
    bool loadWorks = false;
    ImportRequest request;
    request.loadDevice = [&](const QString &device) {
        loads.append(device);
        document.clear();
        return loadWorks && document.loadDevice(device);
    };
    request.chooseOnly = [&](const QList<TreeNode *> &options) { marked = options.size(); };
    const QString text = QStringLiteral("\tLIST p=NAMELESS\n CONFIG WDTE = OFF\n");

    // A load that fails has said why: nothing is taken.
    EXPECT_TRUE(document.importText(text, request).device.isEmpty());
    EXPECT_EQ(loads, QStringList{"NAMELESS"});
    EXPECT_EQ(marked, -1);

    loadWorks = true;
    EXPECT_EQ(document.importText(text, request).device, "NAMELESS");
    EXPECT_EQ(marked, 1);
    // The request marks, not the document: the marks are still those of the load.
    EXPECT_EQ(chosen(document), (QStringList{"CP=Off", "WDTE=Watchdog off"}));
    // The loaded device is not loaded again.
    EXPECT_EQ(document.importText(QStringLiteral("CONFIG CP = OFF"), request).device, "NAMELESS");
    EXPECT_EQ(loads.size(), 2);
}

} // namespace
