// The editor's place (lines in view, horizontal scroll, caret and selection) carried over a
// replacement of its whole text, as seen on the screen afterwards.
#include "syntaxmemo.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

QStringList textOf(int lines, int width)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out.append(QStringLiteral("%1 ").arg(i, 4).leftJustified(width, QLatin1Char('x')));
    return out;
}

// What the screen shows: the line at the top of the text area and the caret and its anchor.
struct Seen {
    int firstLine;
    int caretLine;
    int caretColumn;
    int anchorLine;
    int anchorColumn;
    bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &s, std::ostream *os)
{
    *os << "top " << s.firstLine << ", caret " << s.caretLine << ':' << s.caretColumn
        << ", anchor " << s.anchorLine << ':' << s.anchorColumn;
}

constexpr int ToEnd = -1; // the last line the view can put at the top

struct PlaceCase {
    const char *name;
    int lines; // the new text's shape
    int width;
    Seen expected;
    int horizontal; // ToEnd: as far as the new text scrolls
};

class ViewPlaceTest : public testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        memo.resize(400, 220);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    Seen seen() const
    {
        const QTextCursor c = memo.textCursor();
        const QTextBlock anchor = memo.document()->findBlock(c.anchor());
        return {memo.cursorForPosition(QPoint(2, 2)).blockNumber(), c.blockNumber(),
                c.positionInBlock(), anchor.blockNumber(), c.anchor() - anchor.position()};
    }
    SyntaxMemo memo;
};

// The user's place in 200 lines of 120 columns: line 100 at the top, scrolled right, a selection
// from 104:10 to 105:60.
TEST_P(ViewPlaceTest, ComesBackClampedToTheNewText)
{
    const PlaceCase &c = GetParam();
    memo.setLines(textOf(200, 120));
    SyntaxMemo::ViewPlace place;
    place.firstLine = 100;
    place.horizontal = 50;
    place.caretLine = 105;
    place.caretColumn = 60;
    place.anchorLine = 104;
    place.anchorColumn = 10;
    memo.setViewPlace(place);
    ASSERT_EQ(seen(), (Seen{100, 105, 60, 104, 10}));
    ASSERT_EQ(memo.horizontalScrollBar()->value(), 50);
    ASSERT_EQ(memo.viewPlace(), place);

    memo.setLines(textOf(c.lines, c.width));
    ASSERT_EQ(seen().firstLine, 0) << "replacing the text starts at the top";
    memo.setViewPlace(place);

    Seen expected = c.expected;
    if (expected.firstLine == ToEnd)
        expected.firstLine = memo.verticalScrollBar()->maximum();
    EXPECT_EQ(seen(), expected);
    const int horizontal = c.horizontal == ToEnd ? memo.horizontalScrollBar()->maximum()
                                                 : c.horizontal;
    EXPECT_EQ(memo.horizontalScrollBar()->value(), horizontal);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ViewPlaceTest,
    testing::Values(PlaceCase{"SameShape", 200, 120, {100, 105, 60, 104, 10}, 50},
                    PlaceCase{"OneLineMore", 201, 120, {100, 105, 60, 104, 10}, 50},
                    PlaceCase{"FewerLines", 50, 120, {ToEnd, 49, 60, 49, 10}, 50},
                    PlaceCase{"ShorterLines", 200, 30, {100, 105, 30, 104, 10}, 0},
                    PlaceCase{"NarrowerThanTheScroll", 200, 52, {100, 105, 52, 104, 10}, ToEnd},
                    PlaceCase{"Empty", 0, 0, {0, 0, 0, 0, 0}, 0}),
    [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
