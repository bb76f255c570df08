// Reading configuration text back into a device's tree: the forms people write, the device the
// text names, and every reason an item is not taken.
#include "configimport.h"
#include "configsession.h"
#include "testsupport.h"
#include "treenode.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Fixture holding three device trees copied into a temporary data folder, with the working
// directory moved there so ConfigSession::load finds them by device name.
class ConfigImportTest : public testing::Test {
protected:
    ConfigImportTest()
    {
        data.addFixtureTree(QStringLiteral("18F2550"),
                            QStringLiteral("../generate/trees/p18f2550"));
        data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
        data.addFixtureTree(QStringLiteral("10X200"), QStringLiteral("../generate/trees/single"));
        // Saved so the destructor can put the working directory back; otherwise later tests would
        // run inside this test's data folder.
        previousDir = QDir::currentPath();
        QDir::setCurrent(data.path());
        // Counts regenerations, so tests can check that an import rebuilds the output once.
        session.generate = [this] { ++generateRuns; };
    }
    ~ConfigImportTest() override { QDir::setCurrent(previousDir); }

    void load(const QString &device)
    {
        // Cleared first so no tree or choice from the previous device or case is left when a case
        // loads another device.
        session.clear();
        EXPECT_TRUE(session.load(device));
        // Remembered for importText, which matches against this device and can then be called
        // again without reloading.
        m_device = device;
    }

    ConfigTextMatch import(const QString &device, const QString &text)
    {
        load(device);
        return importText(text);
    }

    // Reads the text, matches its items against the loaded tree, then makes the matched options
    // the only chosen ones. The match is returned so tests can inspect what was not taken.
    ConfigTextMatch importText(const QString &text)
    {
        const QString device = m_device;
        const ConfigTextMatch match = matchConfigText(readConfigText(text), session.tree(), device);
        QList<TreeNode *> options;
        for (const MatchedChoice &c : match.choices)
            options.append(c.option);
        // Reset just before chooseOnly, so generateRuns afterwards counts only this import's
        // regenerations, whatever load or earlier imports did.
        generateRuns = 0;
        session.chooseOnly(options);
        return match;
    }

    // "SETTING=OPTION" for every node with the chosen mark, in tree order.
    QStringList chosen() const
    {
        QStringList out;
        // Tree-order walk; a chosen node is an option whose parent is the setting, which gives the
        // "SETTING=OPTION" text. Returning true keeps the walk going to the end.
        session.tree().forEach([&](TreeNode *n) {
            if (n->isChosen())
                out.append(n->parent()->text + QLatin1Char('=') + n->text);
            return true;
        });
        return out;
    }

    TestSupport::DataDir data;
    QString previousDir;
    ConfigSession session;
    int generateRuns = 0;

private:
    QString m_device;
};

// Each case loads its device, imports one text form and expects no unmatched items and exactly
// these choices. Expected lists follow tree order, not text order: PLLDIV comes first although
// "pllDiv = 5" is written last on its line.
TEST_F(ConfigImportTest, HandWrittenFormsChooseTheOptionsTheyName)
{
    const struct Case {
        const char *what;
        const char *device;
        const char *text;
        QStringList expected;
    } cases[] = {
        {"new style, mixed case and spacing",
         "18F2550",
         "config fosc=hs\n  CONFIG   WDT   =   off ; watchdog off\n",
         {"FOSC=HS", "WDT=OFF"}},
        {"several per line, tabs",
         "18F2550",
         "\tCONFIG\tFOSC = HS,\tWDT=ON , pllDiv = 5\n",
         {"PLLDIV=Divide by 5", "FOSC=HS", "WDT=ON"}},
        {"CR LF, #CONFIG block inside a program",
         "18F2550",
         "Symbol LED = PORTB.0\r\nx = 5 & 3\r\n#CONFIG\r\n  CONFIG FCMEN = ON\r\n#ENDCONFIG\r\n"
         "High LED\r\n",
         {"FCMEN=ON"}},
        {"CR alone ends lines too",
         "18F2550",
         "CONFIG FCMEN = ON\rCONFIG WDT = OFF\r",
         {"FCMEN=ON", "WDT=OFF"}},
        {"old style in ASM ... ENDASM, long line",
         "18F2550",
         "ASM\n  __config  _CONFIG1H, _FOSC_HS_1H & _FCMEN_ON_1H\nENDASM\n",
         {"FOSC=HS", "FCMEN=ON"}},
        {"old style, lower case, no blanks",
         "18F2550",
         "\t__config _config2l,_pwrt_on_2l&(_BOR_OFF_2L)\n",
         {"PWRT=ON", "BOR=OFF"}},
        {"cfg variables as Orvex writes them",
         "18F2550",
         "cfg1H = _FOSC_HS_1H          ; HS\ncfg1H&= _FCMEN_ON_1H\n  __CONFIG _CONFIG1H, cfg1H\n\n"
         "cfg2H = _WDT_OFF_2H\n  __CONFIG _CONFIG2H, cfg2H\n",
         {"FOSC=HS", "FCMEN=ON", "WDT=OFF"}},
        {"a single-register device's cfg",
         "10F200",
         "cfg = _WDTE_OFF\ncfg &= _CP_ON\n  __CONFIG cfg\n",
         {"WDTE=WDT off", "CP=Protected"}},
        {"bare __CONFIG without a register",
         "10F200",
         "\t__CONFIG _MCLRE_OFF & _CP_ON ; no MCLR\n",
         {"CP=Protected", "MCLRE=Digital I/O"}},
        {"inline assembler in BASIC", "10F200", "@ __config _WDTE_ON\n", {"WDTE=WDT on"}},
        {"quoted assignments, as pic-as documents them",
         "18F2550",
         "  CONFIG \"FOSC = HS\"\n  CONFIG \"WDT\" = \"OFF\", \"FCMEN\"=\"ON\" ; \"quoted; comment\"\n",
         {"FOSC=HS", "FCMEN=ON", "WDT=OFF"}},
        {"quoted #pragma config, as XC8 documents them",
         "18F2550",
         "#pragma config \"FOSC = HS\"\n#pragma config \"WDT\" = \"OFF\" // no watchdog\n",
         {"FOSC=HS", "WDT=OFF"}},
        {"C text as Orvex writes it",
         "18F2550",
         "// PIC18F2550 Configuration Bit Settings\n\n// CONFIG1H\n"
         "#pragma config FOSC = HS           // Oscillator (HS; crystal)\n\n"
         "// #pragma config lines go before the project's own #include lines;\n"
         "// #include <xc.h> follows them.\n",
         {"FOSC=HS"}},
        {"an older alias of a symbol",
         "10X200",
         "  __CONFIG _wdt_on & _OSC_ExtRC\n",
         {"OSC=External RC", "WDT=On"}},
    };
    // import() reloads the device for every case, so a case never sees an earlier case's choices.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigTextMatch match =
            import(QString::fromLatin1(c.device), QString::fromLatin1(c.text));
        // Any item left unmatched fails the case and prints unmatchedLine's text for it, so the
        // failure shows which part was not understood.
        for (const UnmatchedItem &item : match.unmatched)
            ADD_FAILURE() << unmatchedLine(item).toStdString();
        EXPECT_EQ(chosen(), c.expected);
        // One import regenerates once, however many options it chooses.
        EXPECT_EQ(generateRuns, 1);
    }
}

// Starts with a hand-made choice, then shows that each import drops every earlier choice,
// including one made with ChooseOption.
TEST_F(ConfigImportTest, TheImportReplacesEveryEarlierChoice)
{
    load(QStringLiteral("10X200"));
    // Option nodes sit at level 3; this picks WDT's "On" option and chooses it directly, as a
    // click would.
    session.tree().forEach([this](TreeNode *n) {
        if (n->level() == 3 && n->text == QLatin1String("On") &&
            n->parent()->text == QLatin1String("WDT"))
            session.ChooseOption(n);
        return true;
    });
    ASSERT_EQ(chosen(), QStringList{"WDT=On"});
    importText(QStringLiteral("CONFIG OSC = ExtRC"));
    EXPECT_EQ(chosen(), QStringList{"OSC=External RC"});
    // Text with no configuration items matches nothing, and chooseOnly with an empty list clears
    // every choice.
    importText(QStringLiteral("nothing to see here"));
    EXPECT_TRUE(chosen().isEmpty());
    // 1, not 3: importText resets the counter, so this counts only the last, empty import, which
    // still regenerates.
    EXPECT_EQ(generateRuns, 1);
}

TEST_F(ConfigImportTest, EveryItemThatMatchesNothingIsReportedWithItsLineAndChangesNothing)
{
    const ConfigTextMatch match = import(
        QStringLiteral("18F2550"),
        QStringLiteral("\tLIST p=16F1827\n"                         // 1 another device
                       "  CONFIG FOSC = HS, XYZ = 1\n"              // 2 unknown setting
                       "  CONFIG WDT = MAYBE\n"                     // 3 unknown value
                       "  __CONFIG _CONFIG2L, _NOSUCH_2L & H'1F'\n" // 4 unknown symbol, number
                       "  CONFIG FOSC = XT_XT\n"                    // 5 second value
                       "  __CONFIG _CONFIG1H, _PWRT_ON_2L\n"        // 6 wrong register
                       "  __CONFIG _CONFIG9Z, _FCMEN_ON_1H\n"       // 7 unknown register
                       "  CONFIG LVP\n"                             // 8 not NAME = VALUE
                       "  CONFIG FOSC = hs\n"));                    // 9 the same value again: fine
    const struct Expected {
        int line;
        const char *text;
        ConfigTextProblem problem;
    } expected[] = {
        {1, "LIST p=16F1827", ConfigTextProblem::OtherDevice},
        {2, "XYZ = 1", ConfigTextProblem::UnknownSetting},
        {3, "WDT = MAYBE", ConfigTextProblem::UnknownValue},
        {4, "_NOSUCH_2L", ConfigTextProblem::UnknownSymbol},
        {4, "H'1F'", ConfigTextProblem::RawNumber},
        {5, "FOSC = XT_XT", ConfigTextProblem::SecondValue},
        {6, "_PWRT_ON_2L", ConfigTextProblem::WrongRegister},
        {7, "_CONFIG9Z", ConfigTextProblem::UnknownRegister},
        {8, "LVP", ConfigTextProblem::Malformed},
    };
    // ASSERT rather than EXPECT: the loop below indexes by the expected count and must not run
    // past the list.
    ASSERT_EQ(match.unmatched.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const UnmatchedItem &item = match.unmatched[static_cast<qsizetype>(i)];
        EXPECT_EQ(item.line, expected[i].line) << i;
        EXPECT_EQ(item.text, QLatin1String(expected[i].text)) << i;
        EXPECT_EQ(item.problem, expected[i].problem) << item.reason.toStdString();
        EXPECT_FALSE(item.reason.isEmpty());
    }
    EXPECT_EQ(match.unmatched[5].reason, "\"FOSC\" already took FOSC = HS on line 2");
    EXPECT_EQ(chosen(), (QStringList{"FOSC=HS", "FCMEN=ON"}));
}

TEST_F(ConfigImportTest, IdLocationsAreReportedAsSuchInEveryForm)
{
    const ConfigTextMatch match =
        import(QStringLiteral("18F2550"), QStringLiteral("#pragma config IDLOC0 = 0x1\n"
                                                         "  CONFIG IDLOC7 = 0FH, FOSC = HS\n"
                                                         "  CONFIG \"idloc2\" = \"3\"\n"));
    ASSERT_EQ(match.unmatched.size(), 3);
    // The quoted form is reported without its quotes and with the name's case as written.
    const char *texts[] = {"IDLOC0 = 0x1", "IDLOC7 = 0FH", "idloc2 = 3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(match.unmatched[i].line, i + 1);
        EXPECT_EQ(match.unmatched[i].text, QLatin1String(texts[i]));
        EXPECT_EQ(match.unmatched[i].problem, ConfigTextProblem::IdLocation);
        EXPECT_EQ(match.unmatched[i].reason, "ID location, not a configuration setting");
    }
    EXPECT_EQ(chosen(), QStringList{"FOSC=HS"});
}

// deviceNamedIn looks for a device name in LIST, PROCESSOR, include names, a __PROCESSOR__ test
// and header comments.
TEST_F(ConfigImportTest, TheDeviceIsFoundWhereverTheTextNamesIt)
{
    const QStringList catalogue{QString(), "10F200", "16F1827", "18F2550"};
    const struct Case {
        const char *text;
        const char *device;
    } cases[] = {
        {"\tlist p=18f2550, r=dec\n", "18F2550"},
        {"  processor pic16f1827\n", "16F1827"},
        {"main:\n#include <p10F200.inc>\n  CONFIG WDTE = OFF\n", "10F200"},
        {"\tinclude \"..\\inc\\P18F2550.INC\"\n", "18F2550"},
        {"#include<p16f1827.inc>\n", "16F1827"},
        {"#IF __PROCESSOR__ = \"16F1827\"\n", "16F1827"},
        {";----[18F2550 Hardware Configuration]-------------------------------------------\n",
         "18F2550"},
        {"PROCESSOR 12F9999\n", "12F9999"},
        {"// PIC18F2550 Configuration Bit Settings\n", "18F2550"},
        // The header assembler sources written for pic-as carry, often the only mention.
        {"; PIC16F1827 Configuration Bit Settings\n\n#include <xc.inc>\n", "16F1827"},
        {"; LIST p=16F1827 only in a comment\n#include <xc.inc>\n", ""},
    };
    // "12F9999" is returned though it is not in the catalogue, so a PROCESSOR line names a device
    // without the catalogue. The last case gives an empty result because a LIST inside a comment
    // is not read as a directive.
    for (const Case &c : cases)
        EXPECT_EQ(deviceNamedIn(readConfigText(QString::fromLatin1(c.text)), catalogue),
                  QLatin1String(c.device))
            << c.text;
}

} // namespace
