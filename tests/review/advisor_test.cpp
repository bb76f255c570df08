// Advice on real devices of the library: each trap fires where it is set, and a setting at a safe
// value draws nothing; the table itself reads, and a malformed one says where.

#include "advisor.h"
#include "configdocument.h"
#include "optionbyname.h"
#include "orvexerror.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString library = QStringLiteral(ORVEX_DATA_DIR);

// The configuration of `mcu` after choosing each "SETTING=OPTION".
Configuration configured(const QString &mcu, const QStringList &choices)
{
    ConfigDocument document(library);
    document.openDevice(mcu);
    for (const QString &choice : choices) {
        const QStringList parts = choice.split(QLatin1Char('='));
        const OptionByName found = findOptionByName(document.session().tree(), parts[0], parts[1]);
        EXPECT_TRUE(found.option) << found.error.toStdString();
        if (found.option)
            document.chooseOption(found.option);
    }
    return Configuration::ofSession(mcu, document.session());
}

// "severity SETTING=OPTION" per finding.
QSet<QString> findingsOf(const QList<Finding> &findings)
{
    QSet<QString> lines;
    for (const Finding &f : findings)
        lines.insert(severityName(f.severity) + QLatin1Char(' ') + f.setting + QLatin1Char('=') +
                     f.option);
    return lines;
}

QSet<QString> settingsOf(const QList<Finding> &findings)
{
    QSet<QString> settings;
    for (const Finding &f : findings)
        settings.insert(f.setting);
    return settings;
}

TEST(Advisor, TrapsFireAndSafeValuesStayQuiet)
{
    const struct {
        const char *mcu;
        QStringList choices;
        QStringList expected; // among the findings
        QStringList quiet;    // settings that draw no finding
    } cases[] = {
        {"16F877A", {"LVP=ON"}, {"warning LVP=ON"}, {}},
        {"16F877A",
         {"LVP=OFF", "WDTE=OFF", "CP=OFF", "CPD=OFF", "WRT=OFF", "DEBUG=OFF"},
         {},
         {"LVP", "WDTE", "CP", "CPD", "WRT", "DEBUG"}},
        {"16F628A", {"MCLRE=OFF", "FOSC=INTOSCIO"}, {"warning MCLRE=OFF"}, {"FOSC"}},
        {"16F628A", {"CP=ON", "CPD=ON"}, {"warning CP=ON", "warning CPD=ON"}, {}},
        {"18F4550", {"XINST=ON"}, {"warning XINST=ON"}, {}},
        {"18F4550", {"XINST=OFF", "DEBUG=ON"}, {"warning DEBUG=ON"}, {"XINST"}},
        // Software-controlled watchdogs are not on.
        {"16F1827", {"WDTE=SWDTEN"}, {}, {"WDTE"}},
        {"16F1827", {"WDTE=NSLEEP"}, {"warning WDTE=NSLEEP"}, {}},
        {"18F45K22", {"WDTEN=SWON"}, {}, {"WDTEN"}},
        // On this family "ON" hands the watchdog to the program; SWDTDIS runs it in hardware.
        {"18F46K80", {"WDTEN=ON"}, {}, {"WDTEN"}},
        {"18F46K80", {"WDTEN=SWDTDIS"}, {"warning WDTEN=SWDTDIS"}, {}},
        // Per-block protection is read block by block.
        {"18F4550", {"CP0=OFF", "CP1=ON"}, {"warning CP1=ON"}, {"CP0"}},
        // With low-voltage programming on, MCLRE is ignored: a note, and no PGM-pin warning on a
        // part that has no PGM pin.
        {"16F1827", {"LVP=ON", "MCLRE=OFF"}, {"note MCLRE=OFF", "note LVP=ON"}, {}},
        {"16F1827", {"LVP=OFF", "MCLRE=OFF"}, {"warning MCLRE=OFF"}, {"LVP"}},
        // The 50% setting of the 1K-word part protects memory it does not have.
        {"16F627", {"CP=50"}, {}, {"CP"}},
        {"16F628", {"CP=50"}, {"warning CP=50"}, {}},
        // On the first PIC16F87x parts WRT enables self-write: ON is no protection.
        {"16F877", {"WRT=ON"}, {}, {"WRT"}},
        {"16F877", {"WRT=OFF"}, {"note WRT=OFF"}, {}},
        {"16F877A", {"WRT=HALF"}, {"note WRT=HALF"}, {}},
    };
    const Advisor advisor;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mcu) + " " + c.choices.join(' ').toStdString());
        const QList<Finding> findings = advisor.findings(configured(c.mcu, c.choices));
        const QSet<QString> found = findingsOf(findings);
        for (const QString &e : c.expected)
            EXPECT_TRUE(found.contains(e)) << e.toStdString() << " not in "
                                           << QStringList(found.values()).join(", ").toStdString();
        for (const QString &q : c.quiet)
            EXPECT_FALSE(settingsOf(findings).contains(q)) << q.toStdString();
        EXPECT_FALSE(hasErrors(findings));
    }
}

// An option node's advice is what choosing it would bring, whatever is chosen now.
TEST(Advisor, AdviceForAnOptionIsWhatChoosingItWouldBring)
{
    ConfigDocument document(library);
    document.openDevice(QStringLiteral("16F877A"));
    const Tree &tree = document.session().tree();
    document.chooseOption(findOptionByName(tree, "LVP", "OFF").option);
    const Configuration now = Configuration::ofSession("16F877A", document.session());
    const Advisor advisor;

    const QList<Finding> on = advisor.adviceFor(now, findOptionByName(tree, "LVP", "ON").option);
    ASSERT_EQ(on.size(), 1);
    EXPECT_EQ(on[0].severity, Severity::Warning);
    EXPECT_EQ(on[0].setting, QStringLiteral("LVP"));
    EXPECT_EQ(on[0].option, QStringLiteral("ON"));
    EXPECT_TRUE(advisor.adviceFor(now, findOptionByName(tree, "LVP", "OFF").option).isEmpty());
    EXPECT_TRUE(advisor.adviceFor(now, findOptionByName(tree, "FOSC", "HS").option).isEmpty());
    EXPECT_TRUE(advisor.adviceFor(now, tree.first()).isEmpty()); // the device node is no option

    // Advice reads; the text stays as the choices made it.
    const QStringList text = document.lines();
    advisor.findings(now);
    EXPECT_EQ(document.lines(), text);
}

// The maker's illegal combinations are errors when the word holds them, for the option that
// would complete one too, and name every setting they span.
TEST(Advisor, IllegalCombinationsAreErrors)
{
    const ConfigWords words = ConfigWords::parse(u"WORD CONFIG1 0x2007 0x1FF 0x1FF\n"
                                                 u"SETTING PWRTE 0x8\n"
                                                 u"OPTION ON 0x0\n"
                                                 u"OPTION OFF 0x8\n"
                                                 u"SETTING BOREN 0x40\n"
                                                 u"OPTION OFF 0x0\n"
                                                 u"OPTION ON 0x40\n"
                                                 u"SETTING FOSC 0x3\n"
                                                 u"OPTION LP 0x0\n"
                                                 u"OPTION HS 0x3\n"
                                                 u"ILLEGAL 0x48 0x48 PWRT and BOD are in conflict\n"
                                                 u"ILLEGAL 0x100 0x0 reserved bit cleared\n");
    const Advisor advisor;
    const Configuration defaults(QStringLiteral("16F9901"), words, {0x1FF});
    const QList<Finding> findings = advisor.findings(defaults);
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].severity, Severity::Error);
    EXPECT_EQ(findings[0].setting, QStringLiteral("PWRTE,BOREN"));
    EXPECT_EQ(findings[0].option, QStringLiteral("OFF,ON"));
    EXPECT_EQ(findings[0].sentence, QStringLiteral("PWRT and BOD are in conflict"));
    EXPECT_TRUE(hasErrors(findings));

    const Configuration pwrtOn = defaults.with({0, 0, 0});
    EXPECT_TRUE(advisor.findings(pwrtOn).isEmpty());
    // From there, PWRTE=OFF would complete the combination; FOSC, which it does not span, never.
    EXPECT_EQ(advisor.adviceFor(pwrtOn, ConfigChoice{0, 0, 1}).size(), 1);
    EXPECT_TRUE(advisor.adviceFor(defaults, ConfigChoice{0, 2, 0}).isEmpty());

    // Bits no setting offers: the word is named.
    const QList<Finding> reserved =
        advisor.findings(Configuration("16F9901", words, {0x48 ^ 0x1FF ^ 0x100}));
    ASSERT_EQ(reserved.size(), 1);
    EXPECT_EQ(reserved[0].setting, QStringLiteral("CONFIG1"));
    EXPECT_EQ(reserved[0].option, QStringLiteral("0x0"));
}

// One combination written as one entry per bit, as packs do for some parts: neither bit alone is
// illegal.
TEST(Advisor, ACombinationSplitIntoEntriesPerBitIsOne)
{
    const ConfigWords words =
        ConfigWords::parse(u"WORD CONFIG 0x2007 0x48 0x48\n"
                           u"SETTING PWRTE 0x8\nOPTION ON 0x0\nOPTION OFF 0x8\n"
                           u"SETTING BOREN 0x40\nOPTION OFF 0x0\nOPTION ON 0x40\n"
                           u"ILLEGAL 0x40 0x40 PWRT and BOD are in conflict\n"
                           u"ILLEGAL 0x8 0x8 PWRT and BOD are in conflict\n");
    const Advisor advisor;
    const struct {
        quint32 word;
        int errors;
    } cases[] = {{0x48, 1}, {0x40, 0}, {0x08, 0}, {0x00, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const QList<Finding> findings = advisor.findings(Configuration("16F871", words, {c.word}));
        ASSERT_EQ(findings.size(), c.errors);
        for (const Finding &f : findings)
            EXPECT_EQ(f.setting, QStringLiteral("PWRTE,BOREN"));
    }
}

TEST(AdviceRules, TheBuiltInTableReads)
{
    try {
        EXPECT_FALSE(AdviceRules::builtIn().rules().isEmpty());
    } catch (const OrvexError &e) {
        FAIL() << e.message().toStdString();
    }
}

TEST(AdviceRules, MalformedLinesNameTheirLine)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"# fine\nLVP | ON | * | warning\n", "t, line 2: 4 fields where a rule has 5"},
        {"LVP | ON | * | severe | x\n",
         "t, line 1: unknown severity \"severe\" (error, warning or note)"},
        {"LVP | | * | note | x\n", "t, line 1: an empty name pattern"},
        {"LVP | ON | * | note |  \n", "t, line 1: a rule without its sentence"},
        {"LVP & MCLRE | ON | * | note | x\n", "t, line 1: a condition \"MCLRE\" without \"=\""},
        {"LVP | ! | * | note | x\n", "t, line 1: \"!\" is no name pattern"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            AdviceRules::parse(QString::fromUtf8(c.text), QStringLiteral("t"));
            ADD_FAILURE() << "no error";
        } catch (const OrvexError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The first rule that matches a setting speaks for it; exclusions keep a rule off what they name.
TEST(AdviceRules, PatternsAndOrder)
{
    const Advisor advisor(AdviceRules::parse(u"WDT* | !OFF | 16F !16F877A | note | narrow\n"
                                             u"WDT* | ON | * | warning | broad\n",
                                             QStringLiteral("t")));
    const ConfigWords words =
        ConfigWords::parse(u"WORD CONFIG 0x2007 0x4 0x4\n"
                           u"SETTING WDTE 0x4\nOPTION OFF 0x0\nOPTION ON 0x4\n");
    EXPECT_EQ(advisor.findings(Configuration("16F84A", words, {0x4})).value(0).sentence, "narrow");
    EXPECT_EQ(advisor.findings(Configuration("PIC16F877A", words, {0x4})).value(0).sentence,
              "broad");
    EXPECT_EQ(advisor.findings(Configuration("18F452", words, {0x4})).value(0).sentence, "broad");
    EXPECT_TRUE(advisor.findings(Configuration("16F84A", words, {0x0})).isEmpty());
}

} // namespace
