// Smart tags on the largest device of the bundled library, offscreen: from the hint timer firing
// over a configuration name to the tag painted, and from the pick of a pop-up entry to the
// regenerated text. References in the same process: one repaint of the editor's text area, and a
// regeneration started by an option control.
#include "Unit1.h"
#include "mcucombobox.h"
#include "smarttagmanager.h"
#include "smarttagwnd.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "timingreporter.h"
#include "tokenhints.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

QString largestDevice()
{
    const QFileInfoList files =
        QDir(QStringLiteral("PIC"))
            .entryInfoList({QStringLiteral("PIC*.cfgtree")}, QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : files.first().completeBaseName().mid(3);
}

// The window with the largest device loaded, its analysis finished, and the first configuration
// name of the text.
struct Loaded {
    TForm1 form;
    SyntaxMemo *memo = nullptr;
    int nameStart = -1;
    int nameLength = 0;

    Loaded()
    {
        form.FormCreate();
        form.show();
        form.CPU_ComboBox->setEditText(largestDevice());
        form.SelectingMCU = true;
        form.CPU_ComboBoxKeyDown(Qt::Key_Return);
        memo = form.SyntaxMemo1;
        findName();
    }
    // Finds the first configuration name of the current text, once its analysis has finished.
    void findName()
    {
        settle();
        nameStart = -1;
        const SyntaxAnalysis &a = memo->syntaxPainter()->analysis().analysis();
        for (const SyntaxToken &t : a.tokens()) {
            const QString &rule = a.tokenRule(t)->DisplayName;
            if (rule == QLatin1String("NewStyle Config Bits") ||
                rule == QLatin1String("Config Bits")) {
                nameStart = t.start;
                nameLength = t.end - t.start;
                break;
            }
        }
    }
    void settle()
    {
        const BackgroundAnalysis &a = memo->syntaxPainter()->analysis();
        if (!QTest::qWaitFor([&] { return a.analysis().isComplete() && a.resultsCurrent(); },
                             10000))
            std::fprintf(stderr, "the analysis did not finish\n");
    }
    // Puts the pointer on the middle of the name's second character.
    void pointAtName()
    {
        QTextCursor c(memo->document());
        c.setPosition(nameStart + 1);
        const QRect r = memo->cursorRect(c);
        QCursor::setPos(memo->viewport()->mapToGlobal(QPoint(r.left() + 3, r.center().y())));
        QApplication::processEvents();
    }
};

std::unique_ptr<Loaded> instance;

// The window, shared by the benchmarks; each starts from the text the last one left.
Loaded &loaded()
{
    if (!instance)
        instance = std::make_unique<Loaded>();
    else
        instance->findName();
    return *instance;
}

void BM_EditorFrame(benchmark::State &state)
{
    Loaded &w = loaded();
    for (auto _ : state)
        w.memo->viewport()->repaint();
}

void BM_HintTimerToTagShown(benchmark::State &state)
{
    Loaded &w = loaded();
    if (w.nameStart < 0) {
        state.SkipWithError("no configuration name in the text");
        return;
    }
    w.pointAtName();
    TokenHints *hints = w.memo->tokenHints();
    TSmartTagManager *manager = w.form.SmartTagManager1;
    for (auto _ : state) {
        hints->timerFired();
        if (manager->tags().empty() || !manager->tags().back()->isVisible()) {
            state.SkipWithError("no tag shown");
            break;
        }
        manager->tags().back()->repaint();
        state.PauseTiming();
        manager->Clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_OptionToText(benchmark::State &state)
{
    Loaded &w = loaded();
    for (auto _ : state) {
        w.form.HeaderCheckBox->toggle(); // its click handler regenerates
        benchmark::DoNotOptimize(w.memo->document()->blockCount());
    }
}

// The press builds the pop-up (untimed); the pick alternates between the first two entries, so
// every pick changes the text.
void pickToText(benchmark::State &state, bool paint)
{
    Loaded &w = loaded();
    if (w.nameStart < 0) {
        state.SkipWithError("no configuration name in the text");
        return;
    }
    TSmartTagManager *manager = w.form.SmartTagManager1;
    int entry = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TSmartTagWnd *tag = manager->Add(0, w.nameStart, w.nameStart, w.nameLength);
        tag->Tag = w.memo->syntaxPainter()->analysis().analysis().TokenAtPos(w.nameStart);
        w.form.SmartTagManager1SmartTagClick(manager, tag, Qt::LeftButton);
        const QList<QAction *> actions = w.form.SmartTagPopup->actions();
        if (actions.size() < 2) {
            state.SkipWithError("the pop-up has fewer than two entries");
            break;
        }
        QAction *pick = actions[entry];
        entry = 1 - entry;
        state.ResumeTiming();

        pick->trigger();
        if (paint)
            w.memo->viewport()->repaint();
        benchmark::DoNotOptimize(w.memo->document()->blockCount());

        state.PauseTiming();
        if (!manager->tags().empty())
            state.SkipWithError("the pick left a tag behind");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_PickToText(benchmark::State &state)
{
    pickToText(state, false);
}

void BM_PickToPaintedText(benchmark::State &state)
{
    pickToText(state, true);
}

BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintTimerToTagShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickToPaintedText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QStringLiteral(ORVEX_DATA_DIR)) || largestDevice().isEmpty()) {
        std::fprintf(stderr, "no device library in %s; build the devicelibrary target first\n",
                     ORVEX_DATA_DIR);
        return 1;
    }
    std::printf("largest device: %s, first configuration name at offset %d\n",
                qPrintable(largestDevice()), loaded().nameStart);
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter(TimingReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&reporter](const char *what, const char *reference) {
        if (const auto r = reporter.ratio(what, reference))
            std::printf("%s / %s: %.2f\n", what, reference, *r);
    };
    ratio("BM_HintTimerToTagShown", "BM_EditorFrame");
    ratio("BM_PickToText", "BM_OptionToText");
    ratio("BM_PickToPaintedText", "BM_OptionToText");
    for (const char *what : {"BM_HintTimerToTagShown", "BM_PickToText", "BM_PickToPaintedText"}) {
        if (const auto ms = reporter.time(what))
            std::printf("%s: %.3f ms, %.1f%% of a 16 ms frame\n", what, *ms, *ms / 16.0 * 100);
    }
    benchmark::Shutdown();
    instance.reset();
    return 0;
}
