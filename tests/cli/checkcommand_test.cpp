// orvex-cli check on devices of the library and on a small pack: one line per finding, exit 1
// only for a combination the device's maker declares illegal, 2 for input it cannot answer.

#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

class CliCheck : public ::testing::Test {
protected:
    // HOME and the cache folder point into `home`, which is already constructed here because
    // members are initialised before the constructor body runs.
    CliCheck()
    {
        // Only the fixture pack takes part, read into a cache of the test's own.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
        // ORVEX_PACKS stays unset after the test: the destructor does not put it back, so any
        // value it had before is gone for later tests in this process.
        qunsetenv("ORVEX_PACKS");
    }
    // The variables are removed rather than restored, so HOME is unset for any code that runs
    // after the fixture in the same process.
    ~CliCheck() override
    {
        qunsetenv("HOME");
        qunsetenv("XDG_CACHE_HOME");
    }

    // Every run gets the real library and the fixture pack folder before the subcommand, so `args`
    // holds only what follows "check"; check({"16F877A"}) runs `--data <library> --packs <packs>
    // check 16F877A`.
    TestSupport::CliResult check(const QStringList &args)
    {
        return runCli(QStringList{"--data", library, "--packs", packs, "check"} + args);
    }
    // Each call overwrites the same in.txt in the temporary folder and puts its absolute path
    // after `args`, so the file is always the last argument.
    TestSupport::CliResult checkText(const QByteArray &text, const QStringList &args = {})
    {
        data.writeFile(QStringLiteral("in.txt"), text);
        return check(args + QStringList{data.path() + QStringLiteral("/in.txt")});
    }

    // ORVEX_DATA_DIR comes from the build, so these tests use the real device library rather than
    // a fixture copy.
    const QString library = QStringLiteral(ORVEX_DATA_DIR);
    const QString packs = TestSupport::fixturePath(QStringLiteral("packs/installed"));
    QTemporaryDir home;
    TestSupport::DataDir data;
};

// "SEVERITY SETTING OPTION" of each line, the sentence left out.
QStringList findings(const TestSupport::CliResult &r)
{
    QStringList out;
    for (const QString &line : r.outLines()) {
        // Each stdout line must hold four tab-separated fields: severity, setting, option and a
        // sentence; "warning\tLVP\tON\t<sentence>" becomes "warning LVP ON".
        const QStringList f = line.split(QLatin1Char('\t'));
        EXPECT_EQ(f.size(), 4) << line.toStdString();
        // The sentence is dropped from the result but must still be there; value(3) gives an empty
        // string instead of failing when a line has fewer fields.
        EXPECT_FALSE(f.value(3).isEmpty()) << line.toStdString();
        // mid(0, 3) still returns what fields a short line has, so a malformed line shows up in
        // the comparison as well as in the size check above.
        out.append(f.mid(0, 3).join(QLatin1Char(' ')));
    }
    return out;
}

// For a combination, the setting and option fields list each member separated by commas in the
// same order; "error PWRTE,BOREN OFF,EN" pairs PWRTE with OFF and BOREN with EN.
TEST_F(CliCheck, FindingsAndExitCodes)
{
    const struct {
        const char *what;
        QStringList args;
        QByteArray text; // checked as a file when given
        QStringList findings;
        int exitCode;
    } cases[] = {
        {"safe choices", {"16F877A", "--choose", "LVP=OFF", "--choose", "WDTE=OFF"}, {}, {}, 0},
        {"low-voltage programming",
         {"16F877A", "--choose", "LVP=ON", "--choose", "WDTE=OFF"},
         {},
         {"warning LVP ON"},
         0},
        {"MCLR off, internal oscillator",
         {"16F628A", "--choose", "WDTE=OFF", "--choose", "LVP=OFF", "--choose", "MCLRE=OFF",
          "--choose", "FOSC=INTOSCIO"},
         {},
         {"warning MCLRE OFF"},
         0},
        {"extended instructions in a C file",
         {},
         "// PIC18F4550 Configuration Bit Settings\n#pragma config XINST = ON, WDT = OFF, LVP = "
         "OFF\n",
         {"warning XINST ON"},
         0},
        {"code protection in old-style text",
         {},
         "\tLIST p=16F628A\n\t__CONFIG _CP_ON & _WDT_OFF & _LVP_OFF\n",
         {"warning CP ON"},
         0},
        {"the pack's illegal combination at the chip defaults",
         {"16F9901"},
         {},
         {"warning WDTE ON", "warning LVP ON", "error PWRTE,BOREN OFF,EN"},
         1},
        {"the illegal combination avoided, the device named as people type it",
         {"pic16f9901", "--choose", "PWRTE=ON", "--choose", "WDTE=OFF"},
         {},
         {"warning LVP ON"},
         0},
        {"an item that cannot be read",
         {},
         "\tLIST p=16F877A\n\tCONFIG WDTE = OFF, LVP = OFF, NOSUCH = ON\n",
         {},
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // When a case has text, its args are not passed; none of the text cases give any.
        const TestSupport::CliResult r = c.text.isEmpty() ? check(c.args) : checkText(c.text);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Findings are compared as an ordered list, so for 16F9901 the two warnings must come
        // before the error.
        EXPECT_EQ(findings(r), c.findings);
    }
}

// An unread item sets exit 2, yet findings for the items that were read still reach stdout.
TEST_F(CliCheck, UnreadItemsGoToStderr)
{
    const TestSupport::CliResult r =
        checkText("\tLIST p=16F877A\n\tCONFIG LVP = ON, WDTE = OFF\n\tCONFIG NOSUCH = ON\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(findings(r), QStringList{"warning LVP ON"});
    EXPECT_TRUE(r.err.startsWith(QLatin1String("unread\t3\tNOSUCH = ON\t"))) << r.err.toStdString();
}

// Every case must give exit 2, an empty stdout and a message on stderr.
TEST_F(CliCheck, BadInput)
{
    const struct {
        const char *what;
        QStringList args;
    } cases[] = {
        {"no argument", {}},
        {"two devices", {"16F877A", "16F628A"}},
        {"an unknown device", {"16F9999"}},
        {"an unknown option", {"16F877A", "--style", "new"}},
        {"an unknown setting", {"16F877A", "--choose", "NOSUCH=ON"}},
        {"choices with a file", {"--device", "16F877A", "--choose", "LVP=ON", "/dev/null"}},
        {"a missing file", {"--device", "16F877A", "/no/such/file.asm"}},
        {"a device without words", {"17C42"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::CliResult r = check(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // A HEX file names no device.
    const TestSupport::CliResult hex = checkText(":0400000000000000FC\n:00000001FF\n");
    EXPECT_EQ(hex.exitCode, 2);
}

} // namespace
