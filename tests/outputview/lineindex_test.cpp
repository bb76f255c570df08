#include "lineindex.h"

#include <gtest/gtest.h>

namespace {

// Each kind of line break ends exactly one line, CR LF included; the break itself belongs to the
// line it ends, and offsets past the end stay on the last line.
TEST(LineIndex, EveryKindOfBreakEndsOneLine)
{
    const LineIndex lines(QStringLiteral("ab\r\ncd\ne\rf\r\r\n\n"));
    struct Case {
        int offset, line;
    };
    const Case cases[] = {{0, 0}, {2, 0},  {3, 0},  {4, 1},  {6, 1},  {7, 2},  {8, 2},
                          {9, 3}, {10, 3}, {11, 4}, {12, 4}, {13, 5}, {14, 6}, {99, 6}};
    for (const Case &c : cases)
        EXPECT_EQ(lines.lineOf(c.offset), c.line) << "offset " << c.offset;
}

TEST(LineIndex, TextWithoutBreaksIsOneLine)
{
    EXPECT_EQ(LineIndex(QString()).lineOf(0), 0);
    EXPECT_EQ(LineIndex(QStringLiteral("abc")).lineOf(3), 0);
}

} // namespace
