// The editor pane painted from the lexer analysis: formats and painted colours of tokens, edits
// against a fresh analysis, name-list changes and folding. The editor in the window is tested in
// tests/app/editorpaint_window_test.cpp.
#include "editortestsupport.h"
#include "foldgutter.h"
#include "syntaxmanager.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "taglist.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using EditorTest::ruleAt;
using EditorTest::settled;

// The colour of the layout format over the first character of `word`.
QTextCharFormat formatAt(SyntaxMemo &memo, const QString &word)
{
    // Only the first occurrence of `word` is looked at, so each word in the cases must first
    // appear where its expected style applies.
    const int at = int(memo.toPlainText().indexOf(word));
    const QTextBlock block = memo.document()->findBlock(at);
    // Forces the analysis over the whole text before the formats are read, so the result does not
    // depend on how far the idle slices have reached.
    memo.syntaxPainter()->analysis().ensureAnalyzed(INT_MAX - 1);
    // The character's offset in its block is tested against the half-open range [start, start +
    // length): at 10 in a block at 6 gives offset 4, which a range starting at 2 with length 4
    // covers (2 to 5).
    for (const QTextLayout::FormatRange &r : memo.syntaxPainter()->blockFormats(block))
        if (at - block.position() >= r.start && at - block.position() < r.start + r.length)
            return r.format;
    // A character that no range covers yields an empty format.
    return {};
}

// Rectangle of `count` characters from `at`, in viewport coordinates.
QRect textRect(SyntaxMemo &memo, int at, int count)
{
    // Both positions must lie on one line, because the rectangle runs from the top left of the
    // first caret to the bottom left of the second.
    QTextCursor c(memo.document());
    c.setPosition(at);
    const QRect first = memo.cursorRect(c);
    c.setPosition(at + count);
    // Moving the left edge one pixel right keeps the caret column at `at` out of the rectangle.
    return QRect(first.topLeft(), memo.cursorRect(c).bottomLeft()).adjusted(1, 0, 0, 0);
}

// Anti-aliased glyphs rarely hit the exact colour, so a single pixel within `tolerance` on each
// channel is enough: with 50, (220, 30, 240) counts as fuchsia (255, 0, 255).
bool hasPixelNear(const QImage &image, const QRect &rect, QColor target, int tolerance = 50)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel is checked on its own rather than by a combined distance.
            if (std::abs(c.red() - target.red()) <= tolerance &&
                std::abs(c.green() - target.green()) <= tolerance &&
                std::abs(c.blue() - target.blue()) <= tolerance)
                return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// A lone editor with the lexer library.

class EditorPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library must be attached before setLexerByName can resolve a lexer name.
        memo.setLexerLibrary(&library);
        memo.resize(700, 400);
        memo.show();
        // Waiting for exposure lets the tests paint and grab the viewport.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    void show(const QString &lexer, const QStringList &lines)
    {
        // The scope takes in the clearing, the new lines and the lexer change, and the lexer is
        // set only after all the lines are in.
        SyntaxMemo::UpdateScope update(&memo);
        memo.clearLines();
        for (const QString &line : lines)
            memo.appendLine(line);
        memo.setLexerByName(lexer);
    }
    TagList &newConfigBits()
    {
        // Returns the library's own list and assumes the lookup finds it. Adding a name therefore
        // changes what the analyzers match, as the tests below rely on.
        return *FirstConditionTags(library.FindAnalyzer(u"MPASM"), "NewStyle Config Bits");
    }

    // Declared before `memo` so it is destroyed after it, since the memo keeps a pointer to the
    // library.
    SyntaxManager library;
    SyntaxMemo memo;
};

TEST_F(EditorPaintTest, FormatsComeFromTheTokenStylesAndTheEditorsScheme)
{
    show("MPASM", {"  CONFIG FOSC = HS ; oscillator", "  __config _CP_OFF & 12"});
    struct Case {
        const char *word;
        QColor colour;
        bool bold;
    } cases[] = {
        {"FOSC", QColor(0xFF, 0x00, 0xFF), false}, // Config Bits (FOSC is in the shipped list)
        {"HS", QColor(0x80, 0x00, 0x00), false},   // Ident
        {"; oscillator", QColor(0x00, 0x80, 0x00), true}, // Comment
        {"__config", memo.palette().color(QPalette::Text), true},
        {"12", QColor(0x00, 0x00, 0x80), true},
    };
    // Each case checks only the foreground colour and whether the weight is bold.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const QTextCharFormat f = formatAt(memo, c.word);
        EXPECT_EQ(f.foreground().color(), c.colour);
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold);
    }

    // Desktop colours come from the editor's own scheme, as the fixed colours go with its page:
    // the BASIC comment is the scheme's link colour whatever the palette says.
    show("Tessel", {"x = 1 ' note"});
    // The palette is changed after the text is shown. The expected comment colour comes from
    // syntaxScheme(), so the palette's Link colour must not reach it.
    QPalette pal = memo.palette();
    pal.setColor(QPalette::Link, QColor(0x12, 0x34, 0x56));
    memo.setPalette(pal);
    const QTextCharFormat comment = formatAt(memo, "' note");
    EXPECT_EQ(comment.foreground().color(), syntaxScheme().color(QPalette::Link));
    EXPECT_TRUE(comment.fontItalic());
}

TEST_F(EditorPaintTest, PaintedPixelsOfAConfigNameAreItsStyleColour)
{
    show("MPASM", {"  CONFIG FOSC = HS", "  CONFIG MCLRE = ON"});
    // Grabbing before the analysis settles could paint tokens that are not yet classified.
    ASSERT_TRUE(settled(memo));
    const QString text = memo.toPlainText();
    auto rectOf = [&](const QString &word) {
        return textRect(memo, int(text.indexOf(word)), int(word.size()));
    };
    const QColor fuchsia(0xFF, 0x00, 0xFF);
    // FOSC is in the list from the start and MCLRE is not, so only the first rectangle may hold
    // fuchsia.
    QImage image = memo.viewport()->grab().toImage();
    EXPECT_TRUE(hasPixelNear(image, rectOf("FOSC"), fuchsia));
    EXPECT_FALSE(hasPixelNear(image, rectOf("MCLRE"), fuchsia));

    // Adding a name to the list re-analyses the text; the next paint shows it.
    newConfigBits().add("MCLRE");
    // Settling again makes the grab below show the re-analysed text rather than the old one.
    ASSERT_TRUE(settled(memo));
    // The positions from `text` still hold, because adding a name to the list leaves the document
    // unchanged.
    image = memo.viewport()->grab().toImage();
    EXPECT_TRUE(hasPixelNear(image, rectOf("MCLRE"), fuchsia));
}

TEST_F(EditorPaintTest, SubLexerListChangeCompletesTheAnalysisOfAnUnpaintedText)
{
    // While hidden, nothing paints the 200 lines that follow, so only the list change itself can
    // drive the analysis to the end.
    memo.hide(); // nothing asks for the text by painting it
    QStringList lines{"#CONFIG", "  CONFIG XYZ = 1", "#ENDCONFIG"};
    for (int i = 0; i < 200; ++i)
        lines << "x = 1";
    show("Tessel", lines);
    ASSERT_TRUE(settled(memo));
    // Before the list change the name is an ordinary identifier, and afterwards it takes the
    // list's rule.
    EXPECT_EQ(ruleAt(memo, "XYZ"), "Ident");
    newConfigBits().add("XYZ");
    ASSERT_TRUE(settled(memo));
    EXPECT_EQ(ruleAt(memo, "XYZ"), "NewStyle Config Bits");
}

// Every token of the incremental analysis equals a fresh analysis of the document's text, and
// covers the same characters in the document.
void expectFreshAnalysis(SyntaxMemo &memo)
{
    BackgroundAnalysis &background = memo.syntaxPainter()->analysis();
    // The live analysis is forced to the end so that it can be compared token by token with a full
    // fresh run.
    background.ensureAnalyzed(INT_MAX - 1);
    const SyntaxAnalysis &live = background.analysis();
    ASSERT_TRUE(live.isComplete());
    SyntaxAnalysis fresh;
    fresh.setLexer(memo.lexer());
    fresh.setText(memo.toPlainText());
    fresh.analyze();
    ASSERT_EQ(live.tokens().size(), fresh.tokens().size());
    for (size_t i = 0; i < fresh.tokens().size(); ++i) {
        const SyntaxToken &a = live.tokens()[i], &b = fresh.tokens()[i];
        // The first mismatch stops the helper and names the token's index and text.
        ASSERT_TRUE(a.start == b.start && a.end == b.end && a.type == b.type &&
                    live.tokenRule(a) == fresh.tokenRule(b))
            << "token " << i << " \"" << fresh.tokenText(int(i)).toString().toStdString() << "\"";
        QTextCursor c(memo.document());
        c.setPosition(a.start);
        c.setPosition(a.end, QTextCursor::KeepAnchor);
        // QTextCursor::selectedText marks block breaks with U+2029. Mapping them to '\n' makes the
        // document's characters comparable with the analysis text.
        ASSERT_EQ(c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
                  live.tokenText(int(i)));
    }
    const AnalysisResults expected = fresh.finish();
    const AnalysisResults actual = live.finish();
    // Range styles are compared only by their bounds.
    ASSERT_EQ(actual.rangeStyles.size(), expected.rangeStyles.size());
    for (size_t i = 0; i < expected.rangeStyles.size(); ++i)
        EXPECT_TRUE(actual.rangeStyles[i].start == expected.rangeStyles[i].start &&
                    actual.rangeStyles[i].end == expected.rangeStyles[i].end);
}

TEST_F(EditorPaintTest, UserEditsKeepTheAnalysisEqualToAFreshOne)
{
    QStringList lines{"' header",
                      "#IF __PROCESSOR__ = \"16F84\"",
                      "#CONFIG",
                      "  CONFIG FOSC = HS, WDTE = OFF",
                      "  CONFIG CP = OFF ; no protection",
                      "#ENDCONFIG",
                      "#ENDIF"};
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("for i = 1 to %1 : x = x + %1 : next ' loop").arg(i);
    show("Tessel", lines);
    // The edits start from a settled analysis, so each check below measures the incremental update
    // of a single edit.
    ASSERT_TRUE(settled(memo));
    memo.setFocus();
    // Puts the caret at the first occurrence of `word` plus `shift`, looked up in the current
    // text, since earlier edits move positions.
    auto at = [&](const QString &word, int shift = 0) {
        QTextCursor c(memo.document());
        c.setPosition(int(memo.toPlainText().indexOf(word)) + shift);
        memo.setTextCursor(c);
    };
    const std::pair<const char *, std::function<void()>> edits[] = {
        {"type inside a config name",
         [&] {
             // A shift of 2 puts the caret between "FO" and "SC", so the typed text gives
             // "FOxxSC".
             at("FOSC", 2);
             QTest::keyClicks(&memo, "xx");
         }},
        {"split a line",
         [&] {
             at("WDTE");
             QTest::keyClick(&memo, Qt::Key_Return);
         }},
        {"join lines",
         [&] {
             // Backspace at the start of "#ENDCONFIG" removes the break before it and joins it to
             // the line above.
             at("#ENDCONFIG");
             QTest::keyClick(&memo, Qt::Key_Backspace);
         }},
        {"delete across lines",
         [&] {
             at("CONFIG CP");
             QTextCursor c = memo.textCursor();
             // The selection runs from "CONFIG CP" to three characters into "#ENDIF", over several
             // line breaks at once.
             c.setPosition(int(memo.toPlainText().indexOf("#ENDIF")) + 3, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"paste CR LF lines",
         [&] {
             at("for i = 150");
             memo.insertPlainText("#CONFIG\r\n  CONFIG LVP = ON\r\n#ENDCONFIG\r\n");
         }},
        // An assembler range opened here runs to the end of the text.
        {"open a range far down",
         [&] {
             at("for i = 250");
             QTest::keyClicks(&memo, "asm ");
         }},
        {"undo everything",
         [&] {
             // Undoes every edit above, back to the text that show() loaded.
             while (memo.document()->isUndoAvailable())
                 memo.undo();
         }},
    };
    // The edits run in order, each on the text the previous ones left, with a fresh-analysis check
    // after every one.
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        ASSERT_NO_FATAL_FAILURE(expectFreshAnalysis(memo));
        QTest::qWait(1); // let the painter and the idle slices run between edits
    }
    // After the undos the text must match the lines as loaded, joined with '\n', which shows that
    // each edit, the paste included, was undone.
    EXPECT_EQ(memo.toPlainText(), lines.join('\n'));
}

TEST_F(EditorPaintTest, FoldMarkerHidesAndShowsTheRangeLines)
{
    show("Tessel", {"x = 1", "ASM", "  movlw 1", "  movwf 2", "ENDASM", "y = 2"});
    ASSERT_TRUE(settled(memo));
    SyntaxPainter &painter = *memo.syntaxPainter();
    ASSERT_EQ(painter.folds().size(), 1u);
    EXPECT_EQ(painter.folds()[0].startLine, 1);
    EXPECT_EQ(painter.folds()[0].endLine, 4);
    auto visibleLines = [&] {
        QString shown;
        for (QTextBlock b = memo.document()->firstBlock(); b.isValid(); b = b.next())
            shown += b.isVisible() ? '1' : '0';
        return shown;
    };
    auto *gutter = memo.findChild<FoldGutter *>();
    ASSERT_NE(gutter, nullptr);
    const int y = memo.cursorRect(QTextCursor(memo.document()->findBlockByNumber(1))).center().y();
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() / 2, y));
    EXPECT_EQ(visibleLines(), "110001");
    EXPECT_TRUE(painter.isFolded(1));
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() / 2, y));
    EXPECT_EQ(visibleLines(), "111111");

    // A caret moved into a folded range opens it; a new text drops every fold.
    painter.toggleFold(1);
    QTextCursor c(memo.document()->findBlockByNumber(3));
    memo.setTextCursor(c);
    EXPECT_EQ(visibleLines(), "111111");
    painter.toggleFold(1);
    EXPECT_EQ(visibleLines(), "110001");
    show("Tessel", {"x = 1", "ASM", "  nop", "ENDASM"});
    EXPECT_EQ(visibleLines(), "1111");
    EXPECT_FALSE(painter.isFolded(1));
}

} // namespace

int main(int argc, char **argv)
{
    // The QApplication must exist before any widget and must outlive every test.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
