// Time from a device pick in the MCU box to the regenerated text in the editor, for the largest
// device of the bundled library, offscreen. The reference is the core alone (load the tree
// file and generate into a plain line list), so the ratio is what the window adds: the tree
// view, the editor document and the option handlers.
#include "Unit1.h"
#include "configsession.h"
#include "generator.h"
#include "mcucombobox.h"
#include "optionadvice.h"
#include "syntaxmemo.h"
#include "timingreporter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iterator>

namespace {

QString largestDevice()
{
    const QFileInfoList files = QDir(QStringLiteral("PIC")).entryInfoList({QStringLiteral("PIC*.cfgtree")},
                                                                          QDir::Files, QDir::Size);
    if (files.isEmpty())
        return {};
    return files.first().completeBaseName().mid(3);
}

class LineList : public OutputSink {
public:
    void clearLines() override { lines.clear(); }
    void appendLine(const QString &line) override { lines.append(line); }
    void setLexerByName(const QString &) override {}
    QStringList lines;
};

void BM_CoreLoadAndGenerate(benchmark::State &state)
{
    const QString device = largestDevice();
    for (auto _ : state) {
        ConfigSession session;
        LineList sink;
        QStringList errors;
        OutputOptions options;
        options.mcuName = device;
        session.generate = [&] { generateText(session.tree(), options, sink, errors); };
        session.load(device);
        benchmark::DoNotOptimize(sink.lines.size());
    }
}

void BM_WindowPickToText(benchmark::State &state)
{
    const QString device = largestDevice();
    TForm1 form;
    form.FormCreate();
    form.show();
    for (auto _ : state) {
        form.CPU_ComboBox->setEditText(device);
        form.SelectingMCU = true;
        form.CPU_ComboBoxKeyDown(Qt::Key_Return); // Enter in the box: drop the old device, load, generate
        QApplication::processEvents();            // and let the view lay itself out
        benchmark::DoNotOptimize(form.SyntaxMemo1->document()->blockCount());
    }
    state.counters["nodes"] = form.session().tree().nodeCount();
    state.counters["lines"] = form.SyntaxMemo1->document()->blockCount();
}

void BM_WindowOptionToText(benchmark::State &state)
{
    const QString device = largestDevice();
    TForm1 form;
    form.FormCreate();
    form.show();
    form.CPU_ComboBox->setEditText(device);
    form.SelectingMCU = true;
    form.CPU_ComboBoxKeyDown(Qt::Key_Return);
    for (auto _ : state) {
        form.HeaderCheckBox->toggle(); // its click handler regenerates
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.SyntaxMemo1->document()->blockCount());
    }
}

// One keystroke in the settings filter box on the device with the most settings: typing "wdt" one
// letter at a time, then deleting it again down to the empty box, which brings the whole tree back.
void BM_WindowFilterKeystroke(benchmark::State &state)
{
    TForm1 form;
    form.FormCreate();
    form.show();
    form.CPU_ComboBox->setEditText(QStringLiteral("18F85J94"));
    form.SelectingMCU = true;
    form.CPU_ComboBoxKeyDown(Qt::Key_Return);
    QApplication::processEvents();
    const QString texts[] = {QStringLiteral("w"), QStringLiteral("wd"), QStringLiteral("wdt"),
                             QStringLiteral("wd"), QStringLiteral("w"), QString()};
    size_t step = 0;
    for (auto _ : state) {
        form.FilterEdit->setText(texts[step++ % std::size(texts)]);
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.TreeView1->visualItemRect(form.TreeView1->topLevelItem(0)));
    }
    state.counters["nodes"] = form.session().tree().nodeCount();
}

// The advice the window works out after every regeneration: the configuration's findings and what
// each option node of the largest device would bring. Set against BM_WindowOptionToText, the
// regeneration it follows.
void BM_AdviceOnChoices(benchmark::State &state)
{
    const QString device = largestDevice();
    ConfigSession session;
    session.load(device);
    OptionAdvice advice;
    advice.update(device, session); // ties the nodes to the words once, as a load does
    for (auto _ : state) {
        advice.update(device, session);
        benchmark::DoNotOptimize(advice.optionAdvice().size());
    }
    state.counters["marked"] = advice.optionAdvice().size();
}

// The same after a load, when the option nodes are tied to the words first. Set against
// BM_WindowPickToText, the load it follows.
void BM_AdviceAfterLoad(benchmark::State &state)
{
    const QString device = largestDevice();
    ConfigSession session;
    session.load(device);
    OptionAdvice advice;
    for (auto _ : state) {
        advice.forgetTree();
        advice.update(device, session);
        benchmark::DoNotOptimize(advice.optionAdvice().size());
    }
}

BENCHMARK(BM_CoreLoadAndGenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPickToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOptionToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdviceOnChoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdviceAfterLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window reads its device library relative to the working directory, as the program does.
    if (!QDir::setCurrent(QStringLiteral(ORVEX_DATA_DIR)) || largestDevice().isEmpty()) {
        std::fprintf(stderr, "no device library in %s; build the devicelibrary target first\n", ORVEX_DATA_DIR);
        return 1;
    }
    std::printf("largest device: %s\n", qPrintable(largestDevice()));
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter(TimingReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r = reporter.ratio("BM_WindowPickToText", "BM_CoreLoadAndGenerate"))
        std::printf("pick-to-text / core load+generate: %.2f\n", *r);
    if (const auto r = reporter.ratio("BM_AdviceOnChoices", "BM_WindowOptionToText"))
        std::printf("advice / option-to-text: %.2f\n", *r);
    if (const auto r = reporter.ratio("BM_AdviceAfterLoad", "BM_WindowPickToText"))
        std::printf("advice after a load / pick-to-text: %.2f\n", *r);
    benchmark::Shutdown();
    return 0;
}
