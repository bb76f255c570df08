#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

// Numbers as the assembler reads them: 0x3F72, H'3F72', 3F72h, D'12', .12, B'0101', 101b,
// O'17', 17o, 17q, A'c', and bare digits in the current radix (hex unless LIST r= or RADIX says
// otherwise). With a hex radix a trailing b or d is a digit, not a radix ("12d" is 0x12D), and
// "0b101" is a hex number, as the assembler takes them. Anything else, and any value that needs
// more than 32 bits, is nullopt: the assembler would keep only the low bits, which hides a typo.
std::optional<quint32> parseAssemblerNumber(QStringView text, int defaultRadix = 16);

// The radix a LIST r= or RADIX directive names ("dec", "HEX", "octal"); an unknown name gives hex,
// which is what the assembler falls back to.
int assemblerRadix(QStringView name);
