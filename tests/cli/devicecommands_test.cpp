/*
 * Runs the devices, tree, scramble and unscramble subcommands and the top-level usage handling of
 * orvex-cli, each against a temporary data folder that the test fills through
 * TestSupport::DataDir. Each test writes a catalogue or device trees, runs the program through
 * runCli and checks the exit code, stdout lines and stderr. These tests use exit 0 for success, 1
 * when a file cannot be opened or no device loads, and 2 for usage errors. One test runs the
 * program in a separate working folder to show that file arguments resolve there and not under
 * --data. Another feeds random, very deep, far-jumping, UTF-16 and 100 MB tree files, which must
 * end in exit 0 or 1.
 */
#include "scrambler.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

TEST(CliDevices, PrintsTheMcuBoxEntries)
{
    TestSupport::DataDir data;
    // The catalogue uses CRLF line endings; the expected output drops the "PIC" prefix, keeps the
    // ";" line as written and leaves out the PIC17C42 entry.
    data.writeCatalogue("PIC10F200\r\n;--- PIC16 ---\r\nPIC17C42\r\nPIC16F84A\r\n");
    const auto r = runCli({"--data", data.path(), "devices"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outLines(), QStringList({"10F200", ";--- PIC16 ---", "16F84A"}));
}

TEST(CliDevices, MissingCatalogueIsAnError)
{
    // No catalogue is written, so devices must fail with exit 1, an open error on stderr and
    // nothing on stdout.
    TestSupport::DataDir data;
    const auto r = runCli({"--data", data.path(), "devices"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Cannot open file \"")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(CliTree, PrintsVisibleTreeStylesAndNameLists)
{
    TestSupport::DataDir data;
    data.addFixtureTree("12X508", "single_register");
    const auto r = runCli({"--data", data.path(), "tree", "12X508"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each node line holds four tab-separated fields ending in the item text, with the first field
    // giving the depth from 0 for the device name. After the tree come the old-style and new-style
    // lines and the two name lists; the ConfigBits list starts with an empty entry.
    EXPECT_EQ(r.outLines(), QStringList({
                                "0\t-1\t0\t12X508",
                                "1\t-1\t0\tCONFIG",
                                "2\t-1\t0\tCP",
                                "3\t-1\t0\tProtected",
                                "3\t-1\t6\tUnprotected",
                                "2\t-1\t0\tMCLRE",
                                "3\t-1\t0\tEnabled",
                                "old-style\t1",
                                "new-style\t0",
                                "ConfigBits\t\t_CP_OFF\t_CP_ON\t_MCLRE_ON",
                                "NewConfigBits\tCLKOUTEN\tFOSC\tMCLRE",
                            }));
}

// Three ways to load nothing: a name with no tree, a name starting with ';' as catalogue comment
// lines do, and a tree whose level is invalid, which is reported with the level and the item text.
TEST(CliTree, NothingLoadedExitsOne)
{
    TestSupport::DataDir data;
    data.addFixtureTree("16X88", "level_error");
    const auto missing = runCli({"--data", data.path(), "tree", "NOPE"});
    EXPECT_EQ(missing.exitCode, 1);
    const auto comment = runCli({"--data", data.path(), "tree", ";16X88"});
    EXPECT_EQ(comment.exitCode, 1);
    const auto level = runCli({"--data", data.path(), "tree", "16X88"});
    EXPECT_EQ(level.exitCode, 1);
    EXPECT_EQ(level.err.trimmed(),
              QStringLiteral("Invalid level (5) for item \"desc = too deep\""));
}

TEST(Cli, UsageErrorsExitTwo)
{
    // In order: no arguments, an unknown command, tree without a device, tree with two, --data
    // without a folder, and scramble with only one file. Each must print usage on stderr with exit
    // 2, while --help prints it on stdout with exit 0.
    const QStringList bad[] = {{},         {"frobnicate"},   {"tree"}, {"tree", "a", "b"},
                               {"--data"}, {"scramble", "x"}};
    for (const QStringList &args : bad) {
        const auto r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage: orvex-cli")) << args.join(' ').toStdString();
    }
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Usage: orvex-cli"));
}

// --data names where the device library is; every FILE on the command line is still the caller's,
// so none of these names exists in the data folder.
TEST(Cli, FileArgumentsAreRelativeToTheCallersFolder)
{
    TestSupport::DataDir data;
    data.writeCatalogue("PIC10F200\r\n");
    data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
    // `here` is passed to runCli as the working folder, and every file name in the cases below is
    // relative to it.
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    // An ASSERT inside the lambda returns only from the lambda, so a failed open skips the write
    // but lets the test go on.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(here.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray plainTree = "CONFIG\n\tWDTE\n\t\tOFF\n";
    write("in.asm", "#include <p10f200.inc>\n CONFIG WDTE = OFF\n");
    write("plain.txt", plainTree);
    // s.cfgtree holds the scrambled form of plainTree, so unscramble has real input.
    write("s.cfgtree", Scrambler::transform(plainTree));
    write("Orvex.INF", "[update]\nnewversion=1.0.0.0\n");
    // A copy of the CLI binary gives the version command a real executable to read.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_CLI_PATH), here.filePath("prog")));
    // The tmp folder is the one that the update case names with --temp.
    QDir(here.path()).mkdir("tmp");

    const struct Case {
        QStringList args; // after --data DIR
        QString outLine;  // a line stdout must hold
        QString written;  // a file the command must leave in the caller's folder
    } cases[] = {
        {{"import", "in.asm"}, "  CONFIG  WDTE = OFF ", {}},
        {{"lex", "--device", "10F200", "--count", "in.asm"}, {}, {}},
        {{"scramble", "plain.txt", "out.cfgtree"}, {}, "out.cfgtree"},
        {{"unscramble", "s.cfgtree", "back.txt"}, {}, "back.txt"},
        {{"version", "prog"}, "Fixed file version: ", {}},
        {{"update", "check", "--url", "Orvex.INF", "--temp", "tmp"}, "926\t", {}},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const auto r = runCli(QStringList{"--data", data.path()} + c.args, here.path());
        EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
        // The expected text may start stdout or any later line, hence the check for it after a
        // newline.
        if (!c.outLine.isEmpty()) {
            EXPECT_TRUE(r.out.startsWith(c.outLine) || r.out.contains('\n' + c.outLine))
                << what << ": " << r.out.toStdString();
        }
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QFile::exists(here.filePath(c.written))) << what;
            // The written file must exist only in the caller's folder; a copy under the data
            // folder would mean the name was resolved against --data.
            EXPECT_FALSE(QFile::exists(data.path() + u'/' + c.written)) << what;
        }
    }
    // --data naming a folder that does not exist fails like a missing catalogue, with exit 1.
    EXPECT_EQ(runCli({"--data", here.filePath("none"), "devices"}).exitCode, 1);
}

TEST(CliScramble, UnscrambleRestoresTheFixture)
{
    TestSupport::DataDir data;
    const QString plain = TestSupport::fixturePath("trees/desc_lines.txt");
    const QString scrambled = data.path() + "/s.cfgtree";
    const QString back = data.path() + "/back.txt";
    // scramble and then unscramble round-trip: the restored file must equal the fixture, and the
    // scrambled one must equal Scrambler::transform of it, so the command and the library produce
    // the same bytes.
    ASSERT_EQ(runCli({"scramble", plain, scrambled}).exitCode, 0);
    ASSERT_EQ(runCli({"unscramble", scrambled, back}).exitCode, 0);
    QFile a(plain), b(back), s(scrambled);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) &&
                s.open(QIODevice::ReadOnly));
    const QByteArray original = a.readAll();
    EXPECT_EQ(b.readAll(), original);
    EXPECT_EQ(s.readAll(), Scrambler::transform(original));
    // A missing input file makes unscramble exit 1.
    EXPECT_EQ(runCli({"unscramble", data.path() + "/none", back}).exitCode, 1);
}

// Hostile device files: each must end with the program's own error or an empty result, never a
// crash or a hang.
TEST(CliTree, HostileFilesNeverCrash)
{
    TestSupport::DataDir data;
    // One MiB of random bytes, different on each run because the global generator is used, is
    // written by path as PIC/PICGARBAGE.cfgtree, which the loop asks for as GARBAGE.
    QByteArray garbage(1 << 20, Qt::Uninitialized);
    for (char &c : garbage)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    data.writeFile("PIC/PICGARBAGE.cfgtree", garbage);

    QByteArray deep;
    for (int i = 0; i < 10000; ++i)
        deep += QByteArray(i, '\t') + "n\n";
    data.writeTree("DEEP", deep);
    // Ten thousand spaces put the second item straight at level 10000, which the error message
    // reports below.
    data.writeTree("JUMP", "dev\n" + QByteArray(10000, ' ') + "x\n");
    // The length 13 is given because the literal holds NUL bytes, which would otherwise end the
    // array at the first one; the bytes start with an FF FE byte order mark.
    data.writeTree("UTF16", QByteArray("\xFF\xFE"
                                       "d\0e\0\x00\xDC\n\0\t\0x",
                                       13));

    // 100 MB of one line repeated: large, but an ordinary flat tree.
    QByteArray big;
    // Each line is 1 + 7 + 90 + 1 = 99 bytes, so filling up to 100 MiB (104,857,600 bytes) after
    // the 4-byte header takes about 1.06 million lines.
    const QByteArray line = "\tCONFIG " + QByteArray(90, 'x') + "\n";
    // Reserving the full size up front avoids repeated reallocation while the buffer grows.
    big.reserve(100 << 20);
    big += "dev\n";
    while (big.size() < (100 << 20))
        big += line;
    data.writeTree("BIG", big);

    for (const char *mcu : {"GARBAGE", "DEEP", "JUMP", "UTF16", "BIG"}) {
        const auto r = runCli({"--data", data.path(), "tree", mcu});
        // Any exit code other than 0 or 1, as a crash would give, fails the case; an exit 1 must
        // come with a message.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << mcu << ": " << r.err.toStdString();
        if (r.exitCode == 1) {
            EXPECT_FALSE(r.err.isEmpty()) << mcu;
        }
    }
    // JUMP and DEEP are run again to pin their specific outcomes: the level error for JUMP and a
    // successful load for DEEP.
    const auto jump = runCli({"--data", data.path(), "tree", "JUMP"});
    EXPECT_EQ(jump.err.trimmed(), "Invalid level (10000) for item \"x\"");
    const auto deepResult = runCli({"--data", data.path(), "tree", "DEEP"});
    EXPECT_EQ(deepResult.exitCode, 0);
}

} // namespace
