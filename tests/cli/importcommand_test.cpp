/*
 * Runs the CLI's import command against a temporary data folder holding a two-device catalogue
 * with fixture trees, and checks its exit codes, stdout and stderr. Most checks compare import's
 * stdout with the generate command's stdout for the same device and choices, so import is judged
 * by agreeing with generate rather than by fixed text. The fixture writes each input to in.asm and
 * puts --data and the import command in front of the arguments. The forms subclass adds the
 * library's 10F200 files and builds a real HEX file with gpasm. Per the cases, 0 means success, 1
 * a failed import and 2 a bad command line.
 */
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

class CliImportTest : public testing::Test {
protected:
    CliImportTest()
    {
        // Catalogue lines end in CRLF, and only these two devices load, which is why the 16F84A
        // and 99X1 rows of ExitCodes fail.
        data.writeCatalogue("PIC10F200\r\nPIC18F2550\r\n");
        data.addFixtureTree(QStringLiteral("18F2550"),
                            QStringLiteral("../generate/trees/p18f2550"));
        data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
    }

    // Each call overwrites in.asm and passes it as the first file, with any extra arguments after
    // it; a row giving "other.asm" therefore makes two files and trips the one-file usage error.
    TestSupport::CliResult import(const QByteArray &text, const QStringList &args = {})
    {
        data.writeFile(QStringLiteral("in.asm"), text);
        return run(QStringList{data.path() + QStringLiteral("/in.asm")} + args);
    }
    TestSupport::CliResult run(const QStringList &args)
    {
        // The global --data option comes before the command name and points the CLI at the
        // temporary folder instead of the bundled library.
        return runCli(QStringList{QStringLiteral("--data"), data.path(), QStringLiteral("import")} +
                      args);
    }

    TestSupport::DataDir data;
};

// The old-style block of a PIC18 program comes out as the new-style text of the same choices.
TEST_F(CliImportTest, OldStyleTextComesOutInTheNewStyle)
{
    // Old-style __CONFIG lines with a trailing comment and code after them; the expected text is
    // generate's output for the choices those masks name, so any difference in layout or order
    // fails the test.
    const TestSupport::CliResult r =
        import("\tLIST p=18F2550\r\n\t#include <p18F2550.inc>\r\n"
               "\t__CONFIG _CONFIG1H, _FOSC_HS_1H & _FCMEN_ON_1H\r\n"
               "\t__CONFIG _CONFIG2H, _WDT_OFF_2H ; no watchdog\r\n\r\n\torg 0\r\n\tgoto main\r\n",
               {"--style", "new", "--lines", "long"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Stderr stays empty, so the comment, org and goto lines are not reported as unmatched items.
    EXPECT_TRUE(r.err.isEmpty());
    const TestSupport::CliResult expected =
        runCli({"--data", data.path(), "generate", "18F2550", "--lines", "long", "--choose",
                "FOSC=HS", "--choose", "FCMEN=ON", "--choose", "WDT=OFF"});
    ASSERT_EQ(expected.exitCode, 0);
    EXPECT_EQ(r.out, expected.out);
}

TEST_F(CliImportTest, UnmatchedItemsGoToStderrAndTheTextIsStillPrinted)
{
    const TestSupport::CliResult r =
        import("CONFIG FOSC = HS\n\n  CONFIG\tWDT =\tMAYBE\n", {"--device", "18F2550"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QLatin1String("  CONFIG  FOSC = HS ")));
    // Each stderr line holds line number, item text and reason, separated by tabs.
    EXPECT_EQ(r.err, QStringLiteral("3\tWDT = MAYBE\tsetting \"WDT\" has no value \"MAYBE\"\n"));
}

TEST_F(CliImportTest, ExitCodes)
{
    const struct Case {
        const char *what;
        QByteArray text;
        QStringList args;
        int exitCode;
        const char *err; // start of stderr
    } cases[] = {
        {"device from the text", "#include <p10f200.inc>\n CONFIG WDTE = OFF\n", {}, 0, ""},
        {"device given", " CONFIG WDTE = OFF\n", {"--device", "10F200"}, 0, ""},
        {"no device anywhere", " CONFIG WDTE = OFF\n", {}, 1, "The text names no device"},
        {"device not in the library",
         "\tLIST p=16F84A\n",
         {},
         1,
         "The text names device \"16F84A\""},
        {"given device missing",
         " CONFIG WDTE = OFF\n",
         {"--device", "99X1"},
         1,
         "No device loaded"},
        {"text names another device",
         "\tLIST p=18F2550\n",
         {"--device", "10F200"},
         1,
         "1\tLIST p=18F2550\t"},
        {"bad generate option",
         "",
         {"--style", "sideways"},
         2,
         "orvex-cli: --style takes new or old"},
        {"unknown option", "", {"--bogus"}, 2, "orvex-cli: unknown import option"},
        {"device without name", "", {"--device"}, 2, "orvex-cli: --device needs an MCU name"},
        {"two files", "", {"other.asm"}, 2, "orvex-cli: import takes one file"},
    };
    for (const Case &c : cases) {
        const TestSupport::CliResult r = import(c.text, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        // rfind(prefix, 0) == 0 is a starts-with test; the empty prefix of the successful rows
        // always passes, so those rows check only the exit code.
        EXPECT_EQ(r.err.toStdString().rfind(c.err, 0), 0u) << c.what << ": " << r.err.toStdString();
    }
    // No file at all is a usage error (2), while a well-formed command naming a missing file fails
    // with 1.
    EXPECT_EQ(run({}).exitCode, 2);
    const TestSupport::CliResult missing = run({data.path() + QStringLiteral("/nothing.asm")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QLatin1String("Cannot open file")))
        << missing.err.toStdString();
}

// The library's 10F200, whose configuration words the fixture trees lack.
class CliImportFormsTest : public CliImportTest {
protected:
    CliImportFormsTest()
    {
        // Copied after the base constructor has set up the fixture trees; a library file that
        // cannot be opened is skipped without a message, so the failure shows only in the cases
        // that need these files.
        for (const char *file : {"PIC/PIC10F200.cfgtree", "PIC/PIC10F200.words"}) {
            QFile library(QStringLiteral(ORVEX_DATA_DIR "/") + QLatin1String(file));
            if (library.open(QIODevice::ReadOnly))
                data.writeFile(QLatin1String(file), library.readAll());
        }
    }

    // gpasm's HEX file of the source: a real firmware file.
    QByteArray assembled(const QByteArray &source)
    {
        // Returns an empty array when gpasm is not on PATH, exits non-zero or runs past 30
        // seconds; the test then fails at its ASSERT_FALSE instead of being skipped.
        const QString gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
        if (gpasm.isEmpty())
            return {};
        data.writeFile(QStringLiteral("fw.asm"), source);
        QProcess p;
        // The working folder makes the relative fw.asm and fw.hex names resolve inside the data
        // folder.
        p.setWorkingDirectory(data.path());
        p.start(gpasm, {QStringLiteral("-o"), QStringLiteral("fw.hex"), QStringLiteral("fw.asm")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        QFile hex(data.path() + QStringLiteral("/fw.hex"));
        return hex.open(QIODevice::ReadOnly) ? hex.readAll() : QByteArray();
    }
};

// What import reads besides assembler text, and what it refuses: a refused file prints nothing.
TEST_F(CliImportFormsTest, FirmwarePragmasAndTextWithoutConfiguration)
{
    const QByteArray firmware =
        assembled("\tLIST p=10F200\n\tCONFIG WDTE = OFF, MCLRE = OFF\n\torg 0\n\tgoto $\n\tEND\n");
    ASSERT_FALSE(firmware.isEmpty()) << "gpasm (Debian package gputils) did not assemble";
    const QStringList device{QStringLiteral("--device"), QStringLiteral("10F200")};
    // The library's option texts, as --choose takes them.
    const QString wdtOff = QStringLiteral("WDTE=OFF - WDT disabled");
    // Both texts must match the library's option text character for character, because the
    // expected output is built by passing them to generate's --choose.
    const QString mclrOff = QStringLiteral(
        "MCLRE=OFF - GP3/MCLR pin fuction is digital I/O, MCLR internally tied to VDD");
    // Failing rows carry no choices; successful rows list the --choose texts whose generate output
    // must equal import's stdout.
    const struct Case {
        const char *what;
        QByteArray text;
        QStringList args;
        int exitCode;
        const char *err;     // start of stderr
        QStringList choices; // the generated text expected on stdout, when the import succeeds
    } cases[] = {
        {"HEX with a bad checksum",
         ":020000000C0AE9\n:00000001FF\n",
         device,
         1,
         "HEX file line 1: bad checksum",
         {}},
        {"HEX with a bad record",
         ":020000000C0AE8\nhello\n:00000001FF\n",
         device,
         1,
         "HEX file line 2: not a record",
         {}},
        {"HEX cut short",
         ":020000000C0AE8\n",
         device,
         1,
         "HEX file line 1: the file ends without its end record",
         {}},
        {"HEX without device", firmware, {}, 1, "The text names no device", {}},
        {"HEX without configuration words",
         ":020000000C0AE8\n:00000001FF\n",
         device,
         1,
         "No configuration text found.\n",
         {}},
        {"HEX from gpasm", firmware, device, 0, "", {wdtOff, mclrOff}},
        {"#pragma config by name",
         "#include <xc.h>\n#pragma config WDTE = OFF\n",
         device,
         0,
         "",
         {wdtOff}},
        {"#pragma config word as a number",
         "#pragma config CONFIG = 0xFEB\n",
         device,
         0,
         "",
         {wdtOff, mclrOff}},
        {"empty file", "", device, 1, "No configuration text found.\n", {}},
        {"C source without configuration",
         "int main(void)\n{\n    return 0;\n}\n",
         device,
         1,
         "No configuration text found.\n",
         {}},
        {"a line of junk", "qwerty 12 ,,\n", device, 1, "No configuration text found.\n", {}},
    };
    for (const Case &c : cases) {
        // --lines long is added to every row, matching the generate command built below, so both
        // outputs use the same layout.
        const TestSupport::CliResult r = import(c.text, c.args + QStringList{"--lines", "long"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.toStdString().rfind(c.err, 0), 0u) << c.what << ": " << r.err.toStdString();
        // A refused input prints nothing on stdout, unlike an unmatched item in assembler text,
        // which still prints the text.
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.out.isEmpty()) << c.what << ": " << r.out.toStdString();
            continue;
        }
        EXPECT_TRUE(r.err.isEmpty()) << c.what << ": " << r.err.toStdString();
        QStringList generate{"--data", data.path(), "generate", "10F200", "--lines", "long"};
        for (const QString &choice : c.choices)
            generate += {QStringLiteral("--choose"), choice};
        const TestSupport::CliResult expected = runCli(generate);
        ASSERT_EQ(expected.exitCode, 0) << expected.err.toStdString();
        EXPECT_EQ(r.out, expected.out) << c.what;
    }
}

} // namespace
