// Reading configuration text without a device: numbers in __CONFIG lines in the assembler's radix
// forms, the register or address a directive names, and the #pragma config lines of C sources.
#include "configtext.h"

#include <gtest/gtest.h>

namespace {

// One value in a line a failure message can show: "2 number 0x3F72 in _CONFIG1",
// "1 number 0x8 at 0x300001", "3 symbol _WDT_OFF", "1 FOSC = HS", "1 CONFIG1L = 0x20 (0x20)".
QString describe(const ConfigTextValue &v)
{
    // Every description starts with the line number the value came from.
    QString out = QString::number(v.line) + QLatin1Char(' ');
    // A new-style value shows as NAME = VALUE, with the value's number in hex appended when it
    // also reads as a number.
    if (!v.oldStyle) {
        out += v.name + QLatin1String(" = ") + v.value;
        if (v.isNumber)
            out += QStringLiteral(" (0x%1)").arg(v.number, 0, 16);
        return out;
    }
    // An old-style value is either a number, shown in hex, or a symbol, followed by the register
    // name and/or the address the directive gave.
    out += v.isNumber ? QStringLiteral("number 0x%1").arg(v.number, 0, 16)
                      : QLatin1String("symbol ") + v.value;
    if (!v.registerName.isEmpty())
        out += QLatin1String(" in ") + v.registerName;
    if (v.hasRegisterAddress)
        out += QStringLiteral(" at 0x%1").arg(v.registerAddress, 0, 16);
    return out;
}

// Unmatched items as "line text", so a whole list compares in one expectation.
QStringList describe(const QList<UnmatchedItem> &items)
{
    QStringList out;
    for (const UnmatchedItem &item : items)
        out.append(QString::number(item.line) + QLatin1Char(' ') + item.text);
    return out;
}

// Old-style values with the radix forms. Bare digits follow the current radix, so 3F31 (hex),
// 16177 (decimal) and 37461 (octal) all come to 0x3f31. Back in hex, "1010b" is read as a hex
// number, 0x1010b, not binary, while ".10" is decimal 10, 0xa.
TEST(ConfigTextTest, NumbersAndAddressesInOldStyleLines)
{
    const struct {
        const char *what;
        const char *text;
        QStringList values;
        QStringList malformed;
    } cases[] = {
        {"a bare word value", "\t__CONFIG 0x3F72\n", {"1 number 0x3f72"}, {}},
        {"the H'' form, lower case", "\t__config h'3f31' ; all off\n", {"1 number 0x3f31"}, {}},
        {"after a register name",
         "  __CONFIG _CONFIG1, 0x2FF4\n",
         {"1 number 0x2ff4 in _CONFIG1"},
         {}},
        {"after a register address",
         "\t__CONFIG H'2007', H'3F31'\n\t__CONFIG 0x300001, 0x08\n",
         {"1 number 0x3f31 at 0x2007", "2 number 0x8 at 0x300001"},
         {}},
        {"a symbol after an address",
         "\t__CONFIG 2007h, _WDT_OFF\n",
         {"1 symbol _WDT_OFF at 0x2007"},
         {}},
        {"numbers ANDed with symbols",
         "\t__CONFIG _CONFIG1, _CP_OFF & B'11111111111011' & (3FFFh & _WDT_OFF)\n",
         {"1 symbol _CP_OFF in _CONFIG1", "1 number 0x3ffb in _CONFIG1",
          "1 number 0x3fff in _CONFIG1", "1 symbol _WDT_OFF in _CONFIG1"},
         {}},
        {"bare digits are hex until the radix changes",
         "\t__CONFIG 3F31\n\tLIST p=16F877A, r=dec\n\t__CONFIG 16177\n\tradix oct\n"
         "\t__CONFIG 37461\n\tRADIX HEX\n\t__CONFIG 1010b & .10\n",
         {"1 number 0x3f31", "3 number 0x3f31", "5 number 0x3f31", "7 number 0x1010b",
          "7 number 0xa"},
         {}},
        {"a cfg variable holding a number",
         "cfg = 0x3F72 & _CP_OFF\n\t__CONFIG _CONFIG1, cfg\n",
         {"1 number 0x3f72 in _CONFIG1", "1 symbol _CP_OFF in _CONFIG1"},
         {}},
        {"numbers the assembler refuses",
         "\t__CONFIG 0x3FZZ\n\t__CONFIG 0x1FFFFFFFF\n\t__CONFIG H'2007, 0x3F\n"
         "\tlist r=dec\n\t__CONFIG 3F72\n",
         {"3 number 0x3f"},
         {"1 0x3FZZ", "2 0x1FFFFFFFF", "3 H'2007", "5 3F72"}},
    };
    // In each case here, every item the reader refuses is Malformed, whichever number form it had.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigTextReading reading = readConfigText(QString::fromLatin1(c.text));
        QStringList values;
        for (const ConfigTextValue &v : reading.values)
            values.append(describe(v));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(describe(reading.unmatched), c.malformed);
        for (const UnmatchedItem &item : reading.unmatched)
            EXPECT_EQ(item.problem, ConfigTextProblem::Malformed) << item.text.toStdString();
    }
}

TEST(ConfigTextTest, PragmaConfigLinesReadAsNewStyleSettings)
{
    const struct {
        const char *what;
        const char *text;
        QStringList values;
        QStringList malformed;
    } cases[] = {
        {"several per line, a comment after them",
         "#include <xc.h>\n#pragma config FOSC = HS, WDTE=OFF // oscillator\n",
         {"2 FOSC = HS", "2 WDTE = OFF"},
         {}},
        {"blanks after #, block comment",
         "  # pragma   config PWRTE = ON /* timer */\n",
         {"1 PWRTE = ON"},
         {}},
        {"C numbers as values: setting or whole word",
         "#pragma config WDTPS = 32768, CONFIG1L = 0x20, X = 017, Y = 0b101, Z = 10u\n",
         {"1 WDTPS = 32768 (0x8000)", "1 CONFIG1L = 0x20 (0x20)", "1 X = 017 (0xf)",
          "1 Y = 0b101 (0x5)", "1 Z = 10u (0xa)"},
         {}},
        {"an ID location is no setting", "#pragma config IDLOC0 = 017\n", {}, {"1 IDLOC0 = 017"}},
        {"not a C number",
         "#pragma config A = H'20', B = 0x, C = 09\n",
         {"1 A = H'20'", "1 B = 0x", "1 C = 09"},
         {}},
        {"nothing or no value",
         "#pragma config\n#pragma config LVP\n",
         {},
         {"1 #pragma config", "2 LVP"}},
        {"other pragmas and directives",
         "#pragma once\n#pragma configuration X = 1\n#define CONFIG 1\n",
         {},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigTextReading reading = readConfigText(QString::fromLatin1(c.text));
        QStringList values;
        for (const ConfigTextValue &v : reading.values)
            values.append(describe(v));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(describe(reading.unmatched), c.malformed);
    }
}

// A CONFIG value in digits is read as an assembler number too, which only a whole word takes
// ("CONFIG CONFIG2L = 18H"): "PLLDIV = 5" still names an option first.
TEST(ConfigTextTest, NewStyleNumbersAreForWholeWordsOnly)
{
    // Under decimal radix: PLLDIV's 5 and X's 12 read as decimal, 18H as 0x18, and HS as no
    // number. Each value that reads as a number is marked wordOnly, so it can only set a whole
    // register.
    const ConfigTextReading reading =
        readConfigText(u"\tLIST r=dec\n\tCONFIG PLLDIV = 5, CONFIG2L = 18H, FOSC = HS, X = 12\n");
    ASSERT_EQ(reading.values.size(), 4);
    const struct {
        bool isNumber;
        quint32 number;
    } expected[] = {{true, 5}, {true, 0x18}, {false, 0}, {true, 12}};
    for (int i = 0; i < 4; ++i) {
        const ConfigTextValue &v = reading.values[i];
        EXPECT_EQ(v.isNumber, expected[i].isNumber) << v.text.toStdString();
        EXPECT_EQ(v.wordOnly, expected[i].isNumber) << v.text.toStdString();
        EXPECT_EQ(v.number, expected[i].number) << v.text.toStdString();
    }
}

} // namespace
