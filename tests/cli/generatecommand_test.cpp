/*
 * Tests orvex-cli generate on fixture device trees that SetUp registers or that a test writes
 * itself. The expected output comes from the library's own generate() run with the same options,
 * or is given as literal text. The cases cover repeated, conflicting and out-of-range options,
 * --choose and --unselect by CONFIG name or by the option's whole text, and the reports --errors
 * and --show-lexer write to stderr. A lookup failure must give exit 1, a malformed argument exit
 * 2, and both must leave stdout empty.
 */
#include "generatetestsupport.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

class CliGenerateTest : public ::testing::Test {
protected:
    // Three trees from ../generate/trees are registered under the device names that the tests pass
    // to generate.
    void SetUp() override
    {
        data.addFixtureTree(QStringLiteral("10X200"), QStringLiteral("../generate/trees/single"));
        data.addFixtureTree(QStringLiteral("18X2550"), QStringLiteral("../generate/trees/multi"));
        data.addFixtureTree(QStringLiteral("16X1827"), QStringLiteral("../generate/trees/packing"));
    }

    // The device name goes right after "generate", followed by the test's arguments.
    TestSupport::CliResult generate(const QString &mcu, const QStringList &args)
    {
        return runCli(
            QStringList{QStringLiteral("--data"), data.path(), QStringLiteral("generate"), mcu} +
            args);
    }

    TestSupport::DataDir data;
};

// Each action sequence must leave the pane as the generator writes it for the resulting controls.
TEST_F(CliGenerateTest, ActionsSetTheOutputControls)
{
    // The same fixture is loaded in this process, so each expected pane is produced by the library
    // generator rather than kept as a stored copy.
    ConfigSession session;
    loadFixtureDevice(session, QStringLiteral("10X200"), QStringLiteral("single"));
    // Each case starts from default OutputOptions with only mcuName set and lists just what
    // differs from the defaults.
    const auto options = [](auto change) {
        OutputOptions o;
        o.mcuName = QStringLiteral("10X200");
        change(o);
        return o;
    };
    const struct Case {
        QStringList args;
        OutputOptions expected;
    } cases[] = {
        {{}, options([](OutputOptions &) {})},
        {{"--style", "old"}, options([](OutputOptions &o) { o.style = OutputStyle::Old; })},
        // "Long Lines" disables the comments box; checking it then changes nothing visible.
        {{"--lines", "long", "--comments", "off", "--comments", "on"},
         options([](OutputOptions &o) { o.longLines = true, o.commentsEnabled = false; })},
        {{"--lines", "long", "--lines", "one", "--column", "5"},
         options([](OutputOptions &o) { o.commentColumn = 5; })},
        {{"--column", "500"}, options([](OutputOptions &o) { o.commentColumn = 80; })},
        {{"--column", "-7"}, options([](OutputOptions &o) { o.commentColumn = 0; })},
        {{"--column", "99999999999999999999999"},
         options([](OutputOptions &o) { o.commentColumn = 80; })},
        {{"--tessel3", "off", "--headers", "off", "--style", "old"}, options([](OutputOptions &o) {
             // The comma operator chains the assignments inside a single expression statement.
             o.tessel3 = false, o.headers = false, o.style = OutputStyle::Old;
         })},
        {{"--verify", "off", "--comments", "off"},
         options([](OutputOptions &o) { o.verifyMcu = false, o.comments = false; })},
        {{"--style", "c", "--column", "40"}, options([](OutputOptions &o) {
             o.style = OutputStyle::C, o.commentColumn = 40;
         })},
        {{"--style", "old", "--style", "c", "--lines", "long"}, options([](OutputOptions &o) {
             // The last --style wins, so C replaces old, and long lines turn the comments box off
             // here too.
             o.style = OutputStyle::C, o.longLines = true, o.commentsEnabled = false;
         })},
        {{"--tessel3", "off", "--dialect", "pic-as"}, options([](OutputOptions &o) {
             o.tessel3 = false, o.dialect = AssemblerDialect::PicAs;
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const TestSupport::CliResult r = generate(QStringLiteral("10X200"), c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The leading :: calls the global generate function, not the fixture's member of the same
        // name.
        EXPECT_EQ(r.outLines(), ::generate(session, c.expected).lines);
    }
}

TEST_F(CliGenerateTest, ChooseAndUnselectRegenerate)
{
    // PLLDIV is chosen by its option's whole text, and the CONFIG line then shows the value 5.
    const TestSupport::CliResult chosen =
        generate(QStringLiteral("18X2550"), {"--lines", "long", "--choose", "PLLDIV=Divide by 5"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    EXPECT_TRUE(chosen.out.contains(QLatin1String("  CONFIG  PLLDIV=5, CPUDIV=OSC2_PLL3,")));

    // Without its choice the setting falls back to the compiler default.
    const TestSupport::CliResult unselected =
        generate(QStringLiteral("18X2550"), {"--lines", "long", "--choose", "PLLDIV=Divide by 5",
                                             "--unselect", "PLLDIV=Divide by 5"});
    ASSERT_EQ(unselected.exitCode, 0) << unselected.err.toStdString();
    EXPECT_TRUE(unselected.out.contains(QLatin1String("  CONFIG  PLLDIV=2, CPUDIV=OSC2_PLL3,")));
}

// People type the name a CONFIG line writes; the tree's whole text still works, and a name that
// is no option's, or several options', is refused with the names that would do.
TEST_F(CliGenerateTest, ChooseTakesTheConfigName)
{
    // In 9X2, FOSC has HS and XT with XT the default; WDTE has two options that both write OFF,
    // and On as the default. The tab depth gives the nesting.
    data.writeTree(QStringLiteral("9X2"),
                   "9X2\n\tCONFIG1\n\t\tFOSC\n"
                   "\t\t\tHS - HS oscillator\n\t\t\t\tconfig = FOSC = HS\n"
                   "\t\t\tXT - XT oscillator\n\t\t\t\tconfig = FOSC = XT\n"
                   "\t\t\t\tdefault = true\n"
                   "\t\tWDTE\n"
                   "\t\t\tOff\n\t\t\t\tconfig = WDTE = OFF\n"
                   "\t\t\tOff, old spelling\n\t\t\t\tconfig = WDTE = OFF\n"
                   "\t\t\tOn\n\t\t\t\tconfig = WDTE = ON\n\t\t\t\tdefault = true\n");
    // With these off, the output is just the CONFIG lines, which the cases compare exactly.
    const QStringList bare{"--tessel3", "off", "--headers", "off", "--comments", "off"};
    const struct {
        QStringList args;
        int exitCode;
        const char *out;
        const char *err;
    } cases[] = {
        {{"--choose", "FOSC=HS"}, 0, "  CONFIG  FOSC = HS\n  CONFIG  WDTE = ON\n", ""},
        {{"--choose", "fosc=hs"}, 0, "  CONFIG  FOSC = HS\n  CONFIG  WDTE = ON\n", ""},
        {{"--choose", "FOSC=HS - HS oscillator"}, 0, "  CONFIG  FOSC = HS\n  CONFIG  WDTE = ON\n",
         ""},
        {{"--choose", "FOSC=HS", "--unselect", "FOSC=HS"}, 0,
         "  CONFIG  FOSC = XT\n  CONFIG  WDTE = ON\n", ""},
        {{"--choose", "FOSC=EC"}, 1, "",
         "No option \"EC\" in setting \"FOSC\". Valid names: HS, XT.\n"},
        {{"--choose", "WDTE=OFF"}, 1, "",
         "Option \"OFF\" of setting \"WDTE\" is ambiguous: 2 options have that name; give the "
         "option's whole text. Valid names: OFF, ON.\n"},
        {{"--choose", "WDTE=Off, old spelling"}, 0, "  CONFIG  FOSC = XT\n  CONFIG  WDTE = OFF\n",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TestSupport::CliResult r = generate(QStringLiteral("9X2"), bare + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, QLatin1String(c.out));
        EXPECT_EQ(r.err, QLatin1String(c.err));
    }
}

TEST_F(CliGenerateTest, ErrorsAreThoseOfTheLastRegeneration)
{
    // --errors reports on stderr what the last regeneration found, here "On Not Found", and the
    // exit code stays 0.
    const TestSupport::CliResult r =
        generate(QStringLiteral("18X2550"), {"--style", "old", "--lines", "long", "--errors"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QStringLiteral("On Not Found\n"));
}

TEST_F(CliGenerateTest, LexerStaysWhenARunLeavesItUnchanged)
{
    // Each case ends with --show-lexer, which writes "lexer\t<name>" to stderr. The same two
    // options in the other order give different lexers, so the result depends on the order of
    // changes and not only on the final options.
    const std::pair<QStringList, const char *> cases[] = {
        {{}, "Tessel"},
        {{"--tessel3", "off"}, "MPASM"},
        {{"--tessel3", "off", "--headers", "off"}, "MPASM"},
        {{"--headers", "off", "--tessel3", "off"}, "Tessel"},
        {{"--tessel3", "off", "--style", "old"}, "MPASM"}, // old style not available: unchanged
        {{"--style", "c", "--headers", "off"}, "C"},
    };
    for (const auto &[args, lexer] : cases) {
        const TestSupport::CliResult r =
            generate(QStringLiteral("16X1827"), args + QStringList{"--show-lexer"});
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, QStringLiteral("lexer\t%1\n").arg(QLatin1String(lexer)))
            << args.join(' ').toStdString();
    }
}

TEST_F(CliGenerateTest, LoadingAnOldStyleOnlyDeviceChecksOld)
{
    // 9X9 has only a __config line, so without any --style the output takes the old form: a
    // #CONFIG block holding "cfg = _A_ON".
    data.writeTree(QStringLiteral("9X9"),
                   "9X9\n\tCONFIG\n\t\tA\n\t\t\ton\n\t\t\t\t__config = _A_ON\n"
                   "\t\t\t\tdefault = true\n");
    const TestSupport::CliResult r = generate(
        QStringLiteral("9X9"), {"--headers", "off", "--verify", "off", "--comments", "off"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outLines(),
              (QStringList{"#CONFIG", "cfg = _A_ON", "  __CONFIG cfg", "", "#ENDCONFIG", ""}));
}

TEST_F(CliGenerateTest, FailuresAndUsageErrors)
{
    // Exit 1 covers a device or choice that cannot be found; exit 2 covers malformed arguments: a
    // choice without '=', an unknown style or dialect, a flag with no value, an unknown flag, a
    // second device or no device at all.
    const std::pair<QStringList, int> cases[] = {
        {{"NOPE"}, 1},
        {{";10X200"}, 1},
        {{"10X200", "--choose", "OSC=Nope"}, 1},
        {{"10X200", "--unselect", "NOPE=On"}, 1},
        {{"10X200", "--choose", "OSC"}, 2},
        {{"10X200", "--column", "abc"}, 2},
        {{"10X200", "--style", "mid"}, 2},
        {{"10X200", "--dialect", "gas"}, 2},
        {{"10X200", "--headers"}, 2},
        {{"10X200", "--bogus"}, 2},
        {{"10X200", "10X200"}, 2},
        {{}, 2},
    };
    for (const auto &[args, exitCode] : cases) {
        // runCli is called directly because some cases have no device name for the fixture's
        // generate to place.
        const TestSupport::CliResult r = runCli(
            QStringList{QStringLiteral("--data"), data.path(), QStringLiteral("generate")} + args);
        EXPECT_EQ(r.exitCode, exitCode) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
    }
}

} // namespace
