/*
 * Unit tests for the generator: comment-column padding in both styles, the string rules for
 * trimming, space removal and register suffixes, and whole-text runs over small device trees.
 * bodyOnly and body cut the output down to the configuration lines so expectations stay short.
 * Tree-based tests load plain trees built in code or read from fixtures. They then change
 * selections and marks on the loaded session between generations to check which option each style
 * and line mode emits.
 */
#include "commentcolumn.h"
#include "generatetestsupport.h"
#include "newstyleblocks.h"
#include "oldstyleblocks.h"

#include <gtest/gtest.h>

namespace {

// Turns off headers and MCU verification so the output is just the wrapper lines around the lines
// that body() keeps.
OutputOptions bodyOnly()
{
    OutputOptions o;
    o.headers = false;
    o.verifyMcu = false;
    return o;
}

// The lines between the wrapper lines.
QStringList body(const GenerationResult &r)
{
    return r.lines.mid(1, r.lines.size() - 3);
}

TEST(CommentColumn, OldStyleSemicolonPosition)
{
    // Each case is text length, comment column and the spaces expected before "; d": 16 + 14
    // spaces puts the semicolon at 31, one past the column. The fill stops at 29 spaces, and text
    // that reaches or passes the column still gets at least one space (28 → 2, 29 → 1, 40 → 1).
    struct Case {
        int length, column, spaces;
    } cases[] = {
        {16, 30, 14}, // semicolon is the 31st character
        {16, 80, 29}, // the fill is only 29 spaces long
        {16, 0, 1},   {16, 1, 1}, {28, 30, 2}, {29, 30, 1}, {40, 30, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "L=" << c.length << " C=" << c.column);
        const QString text(c.length, QLatin1Char('x'));
        EXPECT_EQ(oldStyleCommentedLine(text, c.column, QStringLiteral("d")),
                  text + QString(c.spaces, QLatin1Char(' ')) + QStringLiteral("; d"));
    }
    // An empty description still leaves the semicolon followed by one space.
    EXPECT_EQ(oldStyleCommentedLine(QStringLiteral("cfg = A"), 30, QString()).right(2),
              QStringLiteral("; "));
}

TEST(CommentColumn, NewStyleSemicolonPosition)
{
    // The semicolon lands on the column when the text is short enough (19 or 28 characters at
    // column 30), otherwise one space after the text (29 → 31, 87 at column 80 → 89). Columns 0
    // and 1 act like a too-short column, and column 200 gives 124.
    struct Case {
        int length, column, semicolon; // 1-based position of the semicolon
    } cases[] = {
        {19, 30, 30}, {28, 30, 30}, {29, 30, 31},   {19, 0, 21},
        {19, 1, 21},  {87, 80, 89}, {19, 200, 124},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "L=" << c.length << " C=" << c.column);
        // The prefix is 10 characters, so x fills the rest up to the case's length.
        const QString text =
            QStringLiteral("  CONFIG  ") + QString(c.length - 10, QLatin1Char('x'));
        const QString line = newStyleLine(text, true, c.column, QStringLiteral("desc "));
        EXPECT_EQ(line.indexOf(QLatin1Char(';')) + 1, c.semicolon);
        EXPECT_TRUE(line.startsWith(text));
        // The description's trailing space is dropped.
        EXPECT_TRUE(line.endsWith(QStringLiteral("; desc"))) << line.toStdString();
    }
    // With the flag false and no description, the text's trailing spaces are trimmed and no
    // semicolon is added.
    EXPECT_EQ(newStyleLine(QStringLiteral("  CONFIG  "), false, 30, QString()),
              QStringLiteral("  CONFIG"));
    // 15 characters at column 20: four spaces, then the semicolon at position 20 with nothing
    // after it.
    EXPECT_EQ(newStyleLine(QStringLiteral("  CONFIG  A = 1"), true, 20, QString()),
              QStringLiteral("  CONFIG  A = 1    ;"));
}

TEST(GenerationRules, TrimStopsAtControlCharactersOnly)
{
    // Characters such as \x01, tab, space and \x1f are stripped at both ends, the inner space
    // stays, and a leading U+00A0 survives.
    EXPECT_EQ(trimControl(QStringLiteral("\x01\t a b \x1f")), QStringLiteral("a b"));
    EXPECT_EQ(trimControl(QString(QChar(0xA0)) + QStringLiteral("a ")),
              QString(QChar(0xA0)) + QStringLiteral("a"));
}

TEST(GenerationRules, RemoveSpacesKeepsTabs)
{
    // Only spaces are removed; the tab before B stays.
    EXPECT_EQ(RemoveSpaces(QStringLiteral(" A = \tB ")), QStringLiteral("A=\tB"));
}

TEST(GenerationRules, RegisterSuffix)
{
    // An upper-case suffix keeps its digit (CONFIG1L → 1L) while a lower-case one does not
    // (CONFIG3l → l); "L" comes back whole and the empty name stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"CONFIG1L", "1L"}, {"CONFIG2H", "2H"}, {"CONFIG2", "2"}, {"CONFIG3l", "l"},
        {"CONFIG4h", "h"},  {"L", "L"},         {"", ""},
    };
    for (const auto &[name, suffix] : cases)
        EXPECT_EQ(registerSuffix(QLatin1String(name)), QLatin1String(suffix)) << name;
}

TEST(GenerateText, HeaderLineIsAlways80Characters)
{
    ConfigSession session;
    loadFixtureDevice(session, QStringLiteral("10X200"), QStringLiteral("single"));
    // From an empty name to 120 characters, the header stays 80 characters long, with at most 74
    // of the name after the six-character prefix (6 + 74 = 80).
    for (int length : {0, 1, 49, 50, 51, 120}) {
        OutputOptions o;
        o.mcuName = QString(length, QLatin1Char('M'));
        const QString header = generate(session, o).lines.first();
        EXPECT_EQ(header.size(), 80) << length;
        EXPECT_TRUE(header.startsWith(QStringLiteral(";----[") + o.mcuName.left(74)));
    }
}

TEST(GenerateText, EmptyTreeLeavesThePaneAlone)
{
    ConfigSession session;
    // The sink and error list start out filled, and an empty session tree must leave both lines
    // and lexer as they were.
    ListSink sink;
    sink.lines = QStringList{QStringLiteral("banner")};
    QStringList errors{QStringLiteral("ErrorsMemo")};
    generateText(session.tree(), OutputOptions{}, sink, errors);
    EXPECT_EQ(sink.lines, QStringList{QStringLiteral("banner")});
    EXPECT_TRUE(sink.lexer.isEmpty());
}

TEST(GenerateText, ErrorPaneIsAppendedToNeverCleared)
{
    ConfigSession session;
    loadFixtureDevice(session, QStringLiteral("18X2550"), QStringLiteral("multi"));
    ListSink sink;
    QStringList errors{QStringLiteral("ErrorsMemo")};
    OutputOptions o;
    o.style = OutputStyle::Old;
    generateText(session.tree(), o, sink, errors);
    o.longLines = true;
    // The second run goes into the same list, so each run appends one "On Not Found" after the
    // existing entry.
    generateText(session.tree(), o, sink, errors);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("ErrorsMemo"), QStringLiteral("On Not Found"),
                                   QStringLiteral("On Not Found")}));
}

// Setting A has four options: one selected, one with the Tessel key, and two chip defaults.
// Setting B has a single default option.
const char effectiveTree[] =
    "9X1\n"
    "\tCONFIG1\n"
    "\t\tA\n"
    "\t\t\tchosen\n\t\t\t\t__config = _A_CHOSEN\n\t\t\t\tconfig = A = CHOSEN\n\t\t\t\tselected = "
    "true\n"
    "\t\t\tcompiler\n\t\t\t\t__config = _A_COMPILER\n\t\t\t\tconfig = A = COMPILER\n\t\t\t\tTessel "
    "= true\n"
    "\t\t\tchip1\n\t\t\t\t__config = _A_CHIP1\n\t\t\t\tconfig = A = CHIP1\n\t\t\t\tdefault = true\n"
    "\t\t\tchip2\n\t\t\t\t__config = _A_CHIP2\n\t\t\t\tconfig = A = CHIP2\n\t\t\t\tdefault = true\n"
    "\t\tB\n"
    "\t\t\tb\n\t\t\t\t__config = _B\n\t\t\t\tconfig = B = 1\n\t\t\t\tdefault = true\n";

// Removing the choice falls back to the compiler default; removing that image (which only a reload
// can do) falls back to the chip default, which each generator reads differently.
TEST(GenerateText, EffectiveOptionTiers)
{
    ConfigSession session;
    loadDevice(session, QStringLiteral("9X1"), effectiveTree);
    // Device node, then register CONFIG1, then setting A.
    TreeNode *setting = session.tree().first()->child(0)->child(0);
    OutputOptions o = bodyOnly();
    o.comments = false;
    const auto run = [&](bool oldStyle, bool longLines) {
        o.style = oldStyle ? OutputStyle::Old : OutputStyle::New;
        o.longLines = longLines;
        return body(generate(session, o));
    };

    EXPECT_EQ(run(false, false), (QStringList{"  CONFIG  A = CHOSEN", "  CONFIG  B = 1"}));
    // The old style in long-line mode joins the __config values with &.
    EXPECT_EQ(run(true, true), QStringList{"  __config  _A_CHOSEN & _B"});

    // Selecting the chosen option and then unselecting it removes the choice, so the compiler
    // option takes over.
    session.setSelectedNode(setting->child(0));
    session.unselectSelected();
    EXPECT_EQ(run(false, false), (QStringList{"  CONFIG  A = COMPILER", "  CONFIG  B = 1"}));

    // Clearing the CompilerDefault mark in memory stands for the reload; both chip options carry
    // default, and the new style takes the first, CHIP1.
    setting->child(1)->marks.setFlag(TreeNode::Mark::CompilerDefault, false);
    EXPECT_EQ(run(false, false), (QStringList{"  CONFIG  A = CHIP1", "  CONFIG  B = 1"}));
    EXPECT_EQ(run(false, true), QStringList{"  CONFIG  A=CHIP1, B=1"});
    // The old one-per-line style instead ANDs in every chip default in turn, then _B, before the
    // __CONFIG line.
    EXPECT_EQ(run(true, false),
              (QStringList{"cfg = _A_CHIP1", "cfg&= _A_CHIP2", "cfg&= _B", "  __CONFIG cfg", ""}));
    // In long-line mode the old style takes only CHIP1.
    EXPECT_EQ(run(true, true), QStringList{"  __config  _A_CHIP1 & _B"});

    // Choosing the second chip option makes it the effective one again.
    session.ChooseOption(setting->child(3));
    EXPECT_EQ(run(false, false), (QStringList{"  CONFIG  A = CHIP2", "  CONFIG  B = 1"}));
}

// Builds a single-register device with one setting per entry, named A, B, C in order. Each setting
// holds one default option whose config text shrinks to the entry's length once spaces are
// removed.
QByteArray packingTree(const std::vector<int> &itemLengths)
{
    QByteArray text = "9X2\n\tCONFIG1\n";
    for (size_t i = 0; i < itemLengths.size(); ++i) {
        // "N=" plus the value: the item's length once the spaces are gone.
        const QByteArray name = QByteArray(1, char('A' + i));
        text += "\t\t" + name + "\n\t\t\tx\n\t\t\t\tconfig = " + name + " = " +
                QByteArray(itemLengths[i] - 2, 'v') + "\n\t\t\t\tdefault = true\n";
    }
    return text;
}

TEST(GenerateNewLongLines, PacksUpTo80Characters)
{
    // Each line is the 10-character "  CONFIG  " prefix plus items joined by ", ". 10 + 60 = 70,
    // and ", " plus 8 characters gives exactly 80. A 9-character item would make 81, so it starts
    // a line of 10 + 9 = 19.
    struct Case {
        std::vector<int> items;
        std::vector<int> lineLengths;
    } cases[] = {
        {{60, 8}, {80}},     // an open line of 70 takes an 8-character item
        {{60, 9}, {70, 19}}, // but not a 9-character one
        {{75}, {85}},        // an item too long for any line stands alone
        {{5, 75, 5}, {15, 85, 15}},
    };
    OutputOptions o = bodyOnly();
    o.longLines = true;
    for (const Case &c : cases) {
        // A fresh session for each case, so no earlier device stays loaded.
        ConfigSession session;
        loadDevice(session, QStringLiteral("9X2"), packingTree(c.items));
        std::vector<int> lengths;
        for (const QString &line : body(generate(session, o)))
            lengths.push_back(int(line.size()));
        EXPECT_EQ(lengths, c.lineLengths);
    }
}

} // namespace
