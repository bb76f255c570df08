// Cost of one keystroke and one page scroll in the output editor on a long highlighted text,
// offscreen, each followed by a synchronous repaint. The reference is the same editor with no
// lexer in force, so the ratio is what the analysis and the painting from it add.
#include "syntaxmanager.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "timingreporter.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>

namespace {

// Builds 1000 blocks of 20 lines (a header, #CONFIG, 16 CONFIG lines, #ENDCONFIG and a blank),
// 20000 lines in all.
QStringList longText()
{
    QStringList lines;
    for (int block = 0; block < 1000; ++block) {
        lines << QStringLiteral(";----[Block %1]----").arg(block) << QStringLiteral("#CONFIG");
        for (int i = 0; i < 16; ++i)
            lines << QStringLiteral("  CONFIG FOSC = HS, WDTE = OFF ; line %1").arg(i);
        lines << QStringLiteral("#ENDCONFIG") << QString();
    }
    return lines;
}

struct Editor {
    // Only the highlighted editor gets the lexer library and the "Tessel" lexer; the plain one
    // keeps none, which makes it the reference.
    explicit Editor(bool highlighted)
    {
        if (highlighted) {
            memo.setLexerLibrary(&library);
            memo.setLexerByName(QStringLiteral("Tessel"));
        }
        memo.resize(900, 700);
        // The editor is shown with a fixed size so that repaints really paint and a page is the
        // same height in both variants.
        memo.show();
        memo.setLines(longText());
        // The whole text is analysed before timing, so no loop includes the first full analysis.
        memo.syntaxPainter()->analysis().ensureAnalyzed(INT_MAX - 1);
        QApplication::processEvents();
        // The view starts in the middle of the text.
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum() / 2);
        memo.viewport()->repaint();
    }
    SyntaxManager library;
    SyntaxMemo memo;
};

void keystroke(benchmark::State &state, bool highlighted)
{
    Editor e(highlighted);
    // The cursor is placed 12 characters after the start of the block under the point (10, 100).
    QTextCursor c(e.memo.cursorForPosition(QPoint(10, 100)).block());
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 12);
    e.memo.setTextCursor(c);
    for (auto _ : state) {
        // Inserting and then deleting one character keeps the text unchanged between iterations;
        // each change gets its own synchronous repaint.
        e.memo.insertPlainText(QStringLiteral("x"));
        e.memo.viewport()->repaint();
        e.memo.textCursor().deletePreviousChar();
        e.memo.viewport()->repaint();
    }
}

void scroll(benchmark::State &state, bool highlighted)
{
    Editor e(highlighted);
    QScrollBar *bar = e.memo.verticalScrollBar();
    int step = bar->pageStep();
    for (auto _ : state) {
        // The step changes sign when the next move would pass either end, so scrolling bounces:
        // with maximum 1000, step 300 and value 900, 1200 is too far and the bar moves to 600.
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        bar->setValue(bar->value() + step);
        e.memo.viewport()->repaint();
    }
}

void BM_KeystrokePlain(benchmark::State &state) { keystroke(state, false); }
void BM_KeystrokeHighlighted(benchmark::State &state) { keystroke(state, true); }
void BM_ScrollPlain(benchmark::State &state) { scroll(state, false); }
void BM_ScrollHighlighted(benchmark::State &state) { scroll(state, true); }

BENCHMARK(BM_KeystrokePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeHighlighted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollHighlighted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform must be set before QApplication is created so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("text: %lld lines\n", static_cast<long long>(longText().size()));
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter(TimingReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio is printed only if both the highlighted and the plain run finished without error.
    for (const std::string what : {"Keystroke", "Scroll"}) {
        if (const auto r = reporter.ratio("BM_" + what + "Highlighted", "BM_" + what + "Plain"))
            std::printf("%s highlighted / plain: %.2f\n", what.c_str(), *r);
    }
    benchmark::Shutdown();
    return 0;
}
