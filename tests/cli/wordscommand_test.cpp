// orvex-cli words on files of the library's devices: each form of configuration text a toolchain
// writes gives the words of the options it names, and a firmware file gives the words it holds.

#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

// Each test writes its inputs into its own data folder and runs the client against the bundled
// device library in ORVEX_DATA_DIR, passed with --data.
class CliWordsTest : public ::testing::Test {
protected:
    const QString library = QStringLiteral(ORVEX_DATA_DIR);

    // Every call overwrites the same in.txt, so the texts of a loop do not mix. Extra args such as
    // --device go between words and the file name.
    TestSupport::CliResult wordsOf(const QByteArray &text, const QStringList &args = {})
    {
        data.writeFile(QStringLiteral("in.txt"), text);
        return runCli(QStringList{"--data", library, "words"} + args +
                      QStringList{data.path() + QStringLiteral("/in.txt")});
    }

    // The words of the device after choosing by CONFIG name.
    QString chosenWords(const QString &mcu, const QStringList &choices)
    {
        // Instead of a file, the device name is given, and each choice becomes its own option:
        // {OSC=HS, BOREN=OFF} gives --choose OSC=HS --choose BOREN=OFF. The exit code is checked
        // here, so every caller gets that check.
        QStringList args{"--data", library, "words", mcu};
        for (const QString &c : choices)
            args += {QStringLiteral("--choose"), c};
        const TestSupport::CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    TestSupport::DataDir data;
};

TEST_F(CliWordsTest, EveryFormNamesTheSameOptions)
{
    const QStringList device{QStringLiteral("--device"), QStringLiteral("18F4331")};
    // Each case pairs a text with the choices that should produce the same words. Cases without
    // --device rely on LIST p= or processor in the text to name the device. 0AH in hex and 10
    // under r=dec are the same whole word, so both cases expect the same three options.
    const struct {
        const char *what;
        QByteArray text;
        QStringList args;
        QStringList choices;
    } cases[] = {
        {"quoted assignment", "  CONFIG \"OSC = HS\"\n", device, {"OSC=HS"}},
        {"quoted name and value", "  CONFIG \"OSC\" = \"HS\", \"BOREN\" = \"OFF\"\n", device,
         {"OSC=HS", "BOREN=OFF"}},
        {"quoted #pragma config", "#pragma config \"OSC = HS\"\n", device, {"OSC=HS"}},
        {"quoted sides in #pragma config, C comment",
         "#pragma config \"OSC\" = \"HS\" // the crystal\n", device, {"OSC=HS"}},
        {"whole word, assembler hex, device from LIST",
         "\tLIST p=18F4331\n\tCONFIG CONFIG2L = 0AH\n", {}, {"PWRTEN=ON", "BOREN=ON", "BORV=27"}},
        {"whole word after lower-case config, C hex",
         "\tprocessor 18F4331\n\tconfig CONFIG1H = 0x42\n", {}, {"OSC=HS", "FCMEN=ON", "IESO=OFF"}},
        {"digits naming options, not whole words", "\tLIST p=18F4331\n\tCONFIG BORV = 27, WDPS = 2\n",
         {}, {"BORV=27", "WDPS=2"}},
        {"whole word in decimal radix", "\tLIST p=18F4331, r=dec\n\tCONFIG CONFIG2L = 10\n", {},
         {"PWRTEN=ON", "BOREN=ON", "BORV=27"}},
        {"C text as Orvex writes it",
         "// PIC18F4331 Configuration Bit Settings\n\n// CONFIG1H\n"
         "#pragma config OSC = HS            // Oscillator (HS)\n"
         "#pragma config FCMEN = ON, IESO = ON\n",
         {}, {"OSC=HS", "FCMEN=ON", "IESO=ON"}},
    };
    // SCOPED_TRACE labels any failure with the case name. The words read from the text must equal
    // exactly those of the device after choosing the listed options directly, and stderr must stay
    // empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::CliResult r = wordsOf(c.text, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(r.out, chosenWords(QStringLiteral("18F4331"), c.choices));
    }
}

TEST_F(CliWordsTest, IdLocationsAreNoSettings)
{
    const TestSupport::CliResult r = wordsOf(
        "#pragma config IDLOC0 = 0x1\n  CONFIG \"IDLOC1\" = \"2\"\n#pragma config OSC = HS\n",
        {QStringLiteral("--device"), QStringLiteral("18F4331")});
    // ID locations are reported on stderr and give exit 1, yet the one real setting, on the third
    // line, still gives its words on stdout. The first stderr field is the line of the text, 1 and
    // 2 here.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("1\tIDLOC0 = 0x1\tID location, not a configuration setting\n"
                                    "2\tIDLOC1 = 2\tID location, not a configuration setting\n"));
    EXPECT_EQ(r.out, chosenWords(QStringLiteral("18F4331"), {QStringLiteral("OSC=HS")}));
}

// 18F4331's OSC starts at 1111, which no option has ("11XX = RC"): a firmware file leaving it
// there imports with OSC unchosen, and its words are the file's.
TEST_F(CliWordsTest, AFieldAtItsChipDefaultWithoutAnOptionStaysUnchosen)
{
    const QString gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
    // Without gpasm on the PATH the test fails rather than being skipped.
    ASSERT_FALSE(gpasm.isEmpty()) << "gpasm (Debian package gputils) is needed";
    // The source sets only BOREN, so the assembled hex leaves OSC at the chip's default.
    data.writeFile(QStringLiteral("fw.asm"),
                   "\tLIST p=18F4331\n\tCONFIG BOREN = OFF\n\torg 0\n\tgoto $\n\tEND\n");
    QProcess p;
    p.setWorkingDirectory(data.path());
    p.start(gpasm, {QStringLiteral("-o"), QStringLiteral("fw.hex"), QStringLiteral("fw.asm")});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.readAll().toStdString();
    const QString hex = data.path() + QStringLiteral("/fw.hex");

    // Import with headers, comments and tessel3 off: OSC must not appear, while the BOREN line
    // must.
    const TestSupport::CliResult imported =
        runCli({"--data", library, "import", "--device", "18F4331", "--tessel3", "off",
                "--headers", "off", "--comments", "off", hex});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.isEmpty()) << imported.err.toStdString();
    EXPECT_FALSE(imported.out.contains(QLatin1String("OSC ="))) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(QLatin1String("CONFIG  BOREN = OFF")));

    const TestSupport::CliResult words =
        runCli({"--data", library, "words", "--device", "18F4331", hex});
    EXPECT_EQ(words.exitCode, 0) << words.err.toStdString();
    EXPECT_EQ(words.out, chosenWords(QStringLiteral("18F4331"), {QStringLiteral("BOREN=OFF")}));
    // The first word line is CONFIG1H with its address, followed by the same value in both value
    // columns.
    EXPECT_TRUE(words.out.startsWith(QLatin1String("CONFIG1H\t0x300001\t0xCF\t0xCF\n")));
}

TEST_F(CliWordsTest, FileErrors)
{
    const struct {
        QStringList args;
        int exitCode;
        const char *err;
    } cases[] = {
        {{"words", "--device", "18F4331", "nothing-here.asm"}, 1, "Cannot open file"},
        {{"words", "--device", "18F4331"}, 2, "orvex-cli: words [--device MCU] FILE takes one"},
        {{"words", "--device"}, 2, "orvex-cli: --device needs an MCU name"},
        {{"words", "NOPE"}, 1, "No device loaded for \"NOPE\"."},
    };
    for (const auto &c : cases) {
        // Each case gets --data in front. The message is matched by its start only, and stdout
        // must stay empty: usage errors exit 2, and a missing file or device exits 1.
        const TestSupport::CliResult r = runCli(QStringList{"--data", library} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QLatin1String(c.err))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
