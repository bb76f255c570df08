// The assembler's number forms, each case held against what gpasm itself makes of the same text.
#include "assemblernumber.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Tells the gpasm comparison test how to judge a case; Truncates and NotRun appear only on cases
// that expect refusal.
enum class Gpasm {
    Same,      // gpasm reads the same value, or refuses the text as we do
    Truncates, // gpasm keeps the low 32 bits without a word; we refuse the text
    NotRun,    // gpasm cannot be given this text as one operand
};

// A text read under a default radix, with the value it must give, or nullopt when the text must be
// refused.
struct Case {
    const char *text;
    int radix;
    std::optional<quint32> expected;
    Gpasm gpasm = Gpasm::Same;
};

// The radix is only the default: prefixed and suffixed forms override it, so h'3f72' is 0x3F72
// under radix 10 and D'123' is 123 under radix 16. Bare digits follow the radix: 123 reads as
// 0x123, 123 or 0123 under 16, 10 or 8.
const Case cases[] = {
    {"0x3F72", 16, 0x3F72},
    {"0Xa", 16, 0xA},
    {"H'3F72'", 16, 0x3F72},
    {"h'3f72'", 10, 0x3F72},
    {"3F72h", 16, 0x3F72},
    {"1fH", 10, 0x1F},
    {"D'123'", 16, 123},
    {".123", 16, 123},
    {".0", 16, 0},
    {"B'1010'", 16, 0b1010},
    {"O'17'", 16, 017},
    {"q'17'", 16, 017},
    {"17o", 16, 017},
    {"17q", 10, 017},
    {"A'c'", 16, 'c'},
    {"a'c'", 10, 'c'},
    {"123", 16, 0x123},
    {"00001", 16, 1},
    {"0xFFFFFFFF", 16, 0xFFFFFFFF},
    // With a hex radix a trailing b or d is a digit, and 0b is no binary prefix.
    {"0b1010", 16, 0xB1010},
    {"1010b", 16, 0x1010B},
    {"12d", 16, 0x12D},
    {"0B11", 16, 0xB11},
    {"123", 10, 123},
    {"4294967295", 10, 0xFFFFFFFF},
    {"1010b", 10, 0b1010},
    {"12D", 10, 12},
    {"0Ah", 10, 0xA},
    {"0x1F", 10, 0x1F},
    {"17", 8, 017},
    {"1010B", 8, 0b1010},
    {"12d", 8, 12},
    {"123", 8, 0123},
    // refused
    {"1F", 10, std::nullopt},
    {"0b1010", 10, std::nullopt},
    {"19", 8, std::nullopt},
    {"0x", 16, std::nullopt},
    {"0xG", 16, std::nullopt},
    {"0x1Fh", 16, std::nullopt},
    {"H''", 16, std::nullopt},
    {"H' 1F'", 16, std::nullopt},
    {"H'1F", 16, std::nullopt},
    {"B'2'", 16, std::nullopt},
    {"O'8'", 16, std::nullopt},
    {"D'1A'", 16, std::nullopt},
    {"A'cd'", 16, std::nullopt},
    {"A''", 16, std::nullopt},
    {"1.", 16, std::nullopt},
    {"1_0", 16, std::nullopt},
    {"F00", 16, std::nullopt},
    {"Ah", 10, std::nullopt},
    {"0x100000000", 16, std::nullopt, Gpasm::Truncates},
    {"H'FFFFFFFFF'", 16, std::nullopt, Gpasm::Truncates},
    {"4294967296", 10, std::nullopt, Gpasm::Truncates},
    {"", 16, std::nullopt, Gpasm::NotRun},
    {".", 16, std::nullopt, Gpasm::NotRun},
    {"-1", 16, std::nullopt, Gpasm::NotRun},
    {"\xd9\xa1", 10, std::nullopt, Gpasm::NotRun}, // a digit, but not an assembler one
};

TEST(AssemblerNumberTest, EachFormReadsAsTheAssemblerReadsIt)
{
    // The whole optional is compared, so a refused text must give nullopt, not 0.
    for (const Case &c : cases)
        EXPECT_EQ(parseAssemblerNumber(QString::fromUtf8(c.text), c.radix), c.expected)
            << c.text << " radix " << c.radix;
}

// Every case assembled as "vN equ TEXT" under its radix: gpasm's listing gives the value, and a
// refused text must be an error on its line.
TEST(AssemblerNumberTest, GpasmAgreesWithEveryCase)
{
    const QString gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
    ASSERT_FALSE(gpasm.isEmpty()) << "gpasm (Debian package gputils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An equ line in the listing shows the value as eight hex digits, then the source line number,
    // then the symbol; the captured N of vN is the case index.
    static const QRegularExpression value(
        QStringLiteral("^\\s+([0-9A-F]{8})\\s+\\d+\\s+v(\\d+) equ"));
    // gpasm reports an error as n.asm:LINE:Error, where LINE is the line in the source.
    static const QRegularExpression error(QStringLiteral("^n\\.asm:(\\d+):Error"));
    for (const int radix : {8, 10, 16}) {
        SCOPED_TRACE(radix);
        QByteArray source = "\tlist p=16f84\n\tradix " +
                            QByteArray(radix == 8    ? "oct"
                                       : radix == 10 ? "dec"
                                                     : "hex") +
                            "\n";
        std::map<int, const Case *> byLine; // source line from 1
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            if (c.radix != radix || c.gpasm == Gpasm::NotRun)
                continue;
            // The line number is taken before the line is appended: the newlines so far plus one.
            byLine[source.count('\n') + 1] = &c;
            // The symbol carries the case's index in the whole table, not its place in this
            // source, so a listed value maps straight back to its case.
            source += "v" + QByteArray::number(quint64(i)) + " equ " + c.text + "\n";
        }
        source += " end\n";
        QFile file(dir.filePath(QStringLiteral("n.asm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source);
        file.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // Channels are merged so that error lines are found whichever stream gpasm writes them to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gpasm, {QStringLiteral("n.asm")});
        ASSERT_TRUE(p.waitForFinished(30000));
        std::map<int, bool> failed;
        for (const QString &line : QString::fromLocal8Bit(p.readAll()).split(QLatin1Char('\n')))
            if (const auto m = error.match(line); m.hasMatch())
                failed[m.captured(1).toInt()] = true;
        // gpasm writes the listing beside the source as n.lst.
        QFile listing(dir.filePath(QStringLiteral("n.lst")));
        ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
        std::map<size_t, quint32> listed;
        for (const QString &line : QString::fromLatin1(listing.readAll()).split(QLatin1Char('\n')))
            if (const auto m = value.match(line); m.hasMatch())
                listed[m.captured(2).toULongLong()] = m.captured(1).toUInt(nullptr, 16);
        // failed and listed default to false and 0 for missing keys. A case with a value must
        // assemble and list that value. A refused case must error exactly when marked Same, so a
        // Truncates case must assemble without error.
        for (const auto &[line, c] : byLine) {
            const size_t index = size_t(c - cases);
            if (c->expected) {
                EXPECT_FALSE(failed[line]) << c->text;
                EXPECT_EQ(listed[index], *c->expected) << c->text;
            } else {
                EXPECT_EQ(failed[line], c->gpasm == Gpasm::Same) << c->text;
            }
        }
    }
}

TEST(AssemblerNumberTest, RadixNamesAsTheDirectivesTakeThem)
{
    const struct {
        const char *name;
        int radix;
    } names[] = {{"dec", 10},  {" DEC ", 10}, {"decimal", 10},     {"oct", 8},
                 {"Octal", 8}, {"hex", 16},   {"hexadecimal", 16}, {"bin", 16}};
    // The expectations show names trimmed and matched without case, with bin mapping to 16.
    for (const auto &n : names)
        EXPECT_EQ(assemblerRadix(QString::fromLatin1(n.name)), n.radix) << n.name;
}

} // namespace
