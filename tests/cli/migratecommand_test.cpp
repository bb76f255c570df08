// orvex-cli migrate on real device pairs of the bundled library. --choose names an option by its
// whole text, as generate's does.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

// Every test here uses the bundled library rather than a temporary data folder, so device names
// refer to real library devices.
const QString Data = QStringLiteral(ORVEX_DATA_DIR);

TestSupport::CliResult migrate(const QStringList &args)
{
    // Prepends the global --data option and the migrate command to the given arguments.
    return runCli(QStringList{QStringLiteral("--data"), Data, QStringLiteral("migrate")} + args);
}

// A file's choices go to the new device: the text is the new device's own generate output with
// those choices, and stderr the report.
TEST(CliMigrate, TextFileChoicesCarryToTheNewDevice)
{
    const QByteArray config = "\tCONFIG FOSC = HS\n\tCONFIG WDTE = OFF\n\tCONFIG LVP = OFF\n"
                              "\tCONFIG CP = OFF\n";
    TestSupport::DataDir dir;
    // old.asm names 16F877A through LIST; new.asm holds the same CONFIG lines without it, so
    // importing new.asm with --device 16F887 yields the text migrate must print.
    dir.writeFile(QStringLiteral("old.asm"), "\tLIST p=16F877A\n" + config);
    dir.writeFile(QStringLiteral("new.asm"), config);
    const TestSupport::CliResult r =
        migrate({"--to", "16F887", dir.path() + QStringLiteral("/old.asm")});
    const TestSupport::CliResult expected = runCli(
        {"--data", Data, "import", "--device", "16F887", dir.path() + QStringLiteral("/new.asm")});
    ASSERT_EQ(expected.exitCode, 0) << expected.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, expected.out);
    // Report lines are tab-separated: carried with the old and new choice, unset with a setting of
    // the new device that no choice reached.
    EXPECT_TRUE(r.err.contains(QLatin1String("carried\tFOSC=HS\tFOSC=HS\n")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("unset\tMCLRE\n"))) << r.err.toStdString();
    // All four choices carry to 16F887, so no missing line appears.
    EXPECT_FALSE(r.err.contains(QLatin1String("missing\t"))) << r.err.toStdString();
}

// "-" and no file at all both read the text from standard input.
TEST(CliMigrate, ReadsStandardInputWithoutAFile)
{
    for (const QStringList &file : {QStringList{}, QStringList{"-"}}) {
        QProcess p;
        // Runs the binary directly instead of through runCli because the test must write to the
        // process's standard input.
        p.start(QStringLiteral(ORVEX_CLI_PATH),
                QStringList{"--data", Data, "migrate", "--to", "16F887"} + file);
        ASSERT_TRUE(p.waitForStarted());
        p.write("\tLIST p=16F877A\n\tCONFIG FOSC = HS\n");
        // Closing the write channel signals end of input to the CLI reading standard input.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        // The report starts with the carried line, so no unread or missing line comes before it.
        EXPECT_TRUE(err.startsWith(QLatin1String("carried\tFOSC=HS\tFOSC=HS\n")))
            << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().contains("  CONFIG  FOSC = HS "));
    }
}

// What the old device's own text could not name is reported apart from what did not carry.
TEST(CliMigrate, UnreadItemsOfTheFileAndLostChoicesAreReportedApart)
{
    TestSupport::DataDir dir;
    dir.writeFile(QStringLiteral("old.c"), "// a comment\n#pragma config FOSC = EXTRC\n"
                                           "#pragma config WDTE = MAYBE\n");
    const TestSupport::CliResult r =
        migrate({"--to", "16F887", "--from", "16F877A", dir.path() + QStringLiteral("/old.c")});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList err = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(err.size(), 3) << r.err.toStdString();
    // The report lists unread items of the file first, then choices with no counterpart on the new
    // device; FOSC=EXTRC is missing, and FOSC then appears among the unset settings.
    EXPECT_TRUE(err[0].startsWith(QLatin1String("unread\t3\tWDTE = MAYBE\t")))
        << r.err.toStdString();
    EXPECT_TRUE(err[1].startsWith(QLatin1String("missing\tFOSC=EXTRC\t"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("carried\t")));
    EXPECT_TRUE(err.contains(QLatin1String("unset\tFOSC")));
    // Exit code 1 still comes with generated text for the new device on stdout.
    EXPECT_TRUE(r.out.contains(QLatin1String("16F887")));
}

struct FromCase {
    QStringList args;
    int exitCode;
    QStringList outLines; // lines stdout holds
    QStringList errLines; // lines stderr holds
};

class CliMigrateFrom : public testing::TestWithParam<FromCase> {};

TEST_P(CliMigrateFrom, ChoicesOfTheOldDeviceGivenAsOptions)
{
    const FromCase &c = GetParam();
    const TestSupport::CliResult r = migrate(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    const QStringList out = r.outLines();
    // Stderr is split on newlines keeping empty parts, and each listed line must appear as a whole
    // line; other report lines are allowed.
    const QStringList err = r.err.split(QLatin1Char('\n'));
    for (const QString &line : c.outLines)
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << r.out.toStdString();
    for (const QString &line : c.errLines)
        EXPECT_TRUE(err.contains(line)) << line.toStdString() << "\n" << r.err.toStdString();
}

// No file is given, so the old device's choices come only from --choose, each by its full option
// text; the second row shows --to and --from in either order, with --style old accepted alongside.
INSTANTIATE_TEST_SUITE_P(
    BundledPairs, CliMigrateFrom,
    testing::Values(
        FromCase{{"--from", "16F877A", "--to", "16F887", "--choose",
                  "WRT=HALF - 0000h to 0FFFh write-protected; 1000h to 1FFFh may be written to by "
                  "EECON control",
                  "--choose", "FOSC=EXTRC - RC oscillator"},
                 1,
                 {},
                 {"carried\tWRT=HALF\tWRT=HALF", "unset\tFCMEN"}},
        FromCase{
            {"--to", "12F675", "--from", "16F877A", "--choose",
             "DEBUG=ON - In-Circuit Debugger enabled, RB6 and RB7 are dedicated to the debugger",
             "--choose", "FOSC=XT - XT oscillator", "--style", "old"},
            1,
            {},
            {"carried\tFOSC=XT\tFOSC=XT", "unset\tMCLRE"}},
        FromCase{{"--from", "18F4550", "--to", "18F45K50", "--choose",
                  "XINST=OFF - Instruction set extension and Indexed Addressing mode disabled "
                  "(Legacy mode)"},
                 0,
                 {},
                 {"carried\tXINST=OFF\tXINST=OFF", "unset\tPLLSEL"}}));

// Bad command lines are usage errors (exit 2) that name what is wrong, and load nothing.
TEST(CliMigrate, UsageErrors)
{
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--from", "16F877A"}, "migrate needs --to MCU"},
        {{"--to"}, "--to needs an MCU name"},
        {{"--to", "16F887", "--from", ""}, "--from needs an MCU name"},
        {{"--to", "16F887", "a.asm", "b.asm"}, "migrate takes one file"},
        {{"--to", "16F887", "--bogus"}, "unknown migrate option \"--bogus\""},
        {{"--to", "16F887", "--choose", "FOSC"}, "--choose takes SETTING=OPTION"},
    };
    for (const auto &c : cases) {
        const TestSupport::CliResult r = migrate(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        // Messages are matched as a prefix after "orvex-cli: "; the empty string after --from is
        // reported the same as a missing name.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("orvex-cli: ") + QLatin1String(c.message)))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Failures after a sound command line: an unknown device, a --choose the old device lacks, a
// missing file. Each says why on stderr and prints no text.
TEST(CliMigrate, FailuresSayWhy)
{
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--from", "16F877A", "--to", "NOSUCH99"}, "NOSUCH99"},
        {{"--from", "NOSUCH99", "--to", "16F887"}, "NOSUCH99"},
        {{"--from", "16F877A", "--to", "16F887", "--choose", "MCLRE=ON"}, "No setting \"MCLRE\"."},
        {{"--to", "16F887", "no-such-file.asm"}, "no-such-file.asm"},
    };
    for (const auto &c : cases) {
        const TestSupport::CliResult r = migrate(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        // Only containment is checked, so the device or file name may sit anywhere in a longer
        // message.
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

} // namespace
