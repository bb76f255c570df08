// Each input in tests/fixtures/lexer is analysed by orvex-cli lex and compared with the expected
// output beside it; ORVEX_UPDATE_GOLDEN=1 rewrites those files instead (scripts/update-golden.sh).

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(LexerGolden, OutputMatchesExpectedFiles)
{
    const QDir dir(TestSupport::fixturePath(QStringLiteral("lexer")));
    const QStringList inputs =
        dir.entryList({QStringLiteral("*.bas"), QStringLiteral("*.asm"), QStringLiteral("*.c")}, QDir::Files);
    // An empty or misplaced fixture folder fails here instead of passing with nothing compared.
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString &name : inputs) {
        // The extension chooses the lexer: .asm gives MPASM, .c gives C, and anything else, which
        // the filter above limits to .bas, gives Tessel.
        const QString lexer = name.endsWith(QLatin1String(".asm")) ? QStringLiteral("MPASM")
                              : name.endsWith(QLatin1String(".c")) ? QStringLiteral("C")
                                                                    : QStringLiteral("Tessel");
        const auto result = TestSupport::runCli({QStringLiteral("lex"), QStringLiteral("--lexer"), lexer,
                                                 dir.filePath(name)});
        ASSERT_EQ(result.exitCode, 0) << name.toStdString() << result.err.toStdString();
        // With ORVEX_UPDATE_GOLDEN set, the exit-code check still runs first, then name.lex is
        // overwritten with the CLI output and the comparison is skipped.
        if (qEnvironmentVariableIsSet("ORVEX_UPDATE_GOLDEN")) {
            QFile golden(dir.filePath(name + QStringLiteral(".lex")));
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
            golden.write(result.out.toUtf8());
            continue;
        }
        // The expected file is the input name plus .lex, for example config-block.bas.lex.
        const QString expected = QString::fromUtf8(TestSupport::readFixture(QStringLiteral("lexer/") + name + ".lex"));
        EXPECT_EQ(result.out.toStdString(), expected.toStdString()) << name.toStdString();
    }
}

TEST(LexerGolden, CountAndUnknownLexer)
{
    const QString input = TestSupport::fixturePath(QStringLiteral("lexer/config-block.bas"));
    // --count prints a single number, 11 for config-block.bas, instead of the token lines.
    const auto count = TestSupport::runCli({QStringLiteral("lex"), QStringLiteral("--count"), input});
    EXPECT_EQ(count.exitCode, 0);
    EXPECT_EQ(count.out, QStringLiteral("11\n"));

    // An unknown lexer name exits with 1 rather than the usage code, names the lexer on stderr and
    // prints nothing on stdout.
    const auto unknown = TestSupport::runCli({QStringLiteral("lex"), QStringLiteral("--lexer"), QStringLiteral("Pascal"), input});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Pascal")));
    EXPECT_TRUE(unknown.out.isEmpty());
}

TEST(LexerGolden, DeviceNamesJoinTheDefinitionsOwnLists)
{
    TestSupport::DataDir data;
    data.addFixtureTree(QStringLiteral("X1"), QStringLiteral("desc_lines"));
    // The first two output fields are offsets into the whole file with the end exclusive: "
    // __CONFIG " is 11 characters, so _WDTE_OFF spans 11 to 20 and, after " & ", _lp_osc spans 23
    // to 30.
    data.writeFile(QStringLiteral("in.asm"), "  __CONFIG _WDTE_OFF & _lp_osc & _CP_OFF\r\n  CONFIG WDTE = OFF, CLKOUTEN = HS\r\n");
    const auto r = TestSupport::runCli({QStringLiteral("--data"), data.path(), QStringLiteral("lex"), QStringLiteral("--lexer"),
                                        QStringLiteral("MPASM"), QStringLiteral("--device"), QStringLiteral("X1"),
                                        data.path() + QStringLiteral("/in.asm")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.outLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("11\t20\t2\tConfig Bits\tMPASM"))) << r.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("23\t30\t2\tConfig Bits\tMPASM"))); // legacy name, any case
    // _CP_OFF is not recognised as a configuration name, so it stays a plain Ident.
    EXPECT_TRUE(lines.contains(QStringLiteral("33\t40\t2\tIdent\tMPASM")));
    // The second line starts at 42 after the CRLF, and "  CONFIG " puts WDTE at 51 to 55.
    EXPECT_TRUE(lines.contains(QStringLiteral("51\t55\t2\tNewStyle Config Bits\tMPASM")));
    // CLKOUTEN is not the device's, but the definition's own list still holds it
    EXPECT_TRUE(lines.contains(QStringLiteral("63\t71\t2\tNewStyle Config Bits\tMPASM")));
}

// In C text the device's names are highlighted (and so get smart tags) after "config" or ",", as in
// assembler text; the C lexer starts with no names of its own.
TEST(LexerGolden, DeviceNamesInPragmaConfigLines)
{
    TestSupport::DataDir data;
    data.addFixtureTree(QStringLiteral("X1"), QStringLiteral("desc_lines"));
    data.writeFile(QStringLiteral("in.c"), "#pragma config WDTE = OFF, FOSC = XT // WDTE\r\nint FOSC;\r\n"
                                           "#pragma config CLKOUTEN = ON\r\n");
    const auto r = TestSupport::runCli({QStringLiteral("--data"), data.path(), QStringLiteral("lex"), QStringLiteral("--lexer"),
                                        QStringLiteral("C"), QStringLiteral("--device"), QStringLiteral("X1"),
                                        data.path() + QStringLiteral("/in.c")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.outLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("0\t7\t9\tPragma\tC"))) << r.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("15\t19\t2\tNewStyle Config Bits\tC")));
    EXPECT_TRUE(lines.contains(QStringLiteral("27\t31\t2\tNewStyle Config Bits\tC")));
    EXPECT_TRUE(lines.contains(QStringLiteral("37\t44\t1\tComment\tC")));
    EXPECT_TRUE(lines.contains(QStringLiteral("50\t54\t2\tIdent\tC"))); // not after config or ","
    // Unlike the MPASM test above, CLKOUTEN stays an Ident in C, where no list of the lexer's own
    // backs it up.
    EXPECT_TRUE(lines.contains(QStringLiteral("72\t80\t2\tIdent\tC"))); // not the device's
}
