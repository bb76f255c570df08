// Time to import configuration text for the largest device of the bundled library that has both
// styles (read, match, choose, regenerate once), beside one plain regeneration of the same device
// in the same style. Set ORVEX_BENCH_DEVICE to import for another device.

#include "configimport.h"
#include "configsession.h"
#include "generator.h"
#include "styleavailability.h"
#include "timingreporter.h"
#include "treenode.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Keeps every appended line in memory so the generated text can be joined or counted afterwards;
// clearLines empties the list and the lexer name is ignored.
class ListSink : public OutputSink {
public:
    QStringList lines;
    void clearLines() override { lines.clear(); }
    void appendLine(const QString &line) override { lines.append(line); }
    void setLexerByName(const QString &) override {}
};

// Only the device name and the style are set; every other output option keeps its default, here
// and in both benchmarks.
OutputOptions options(const QString &mcu, bool oldStyle)
{
    OutputOptions o;
    o.mcuName = mcu;
    o.style = oldStyle ? OutputStyle::Old : OutputStyle::New;
    return o;
}

// The device and its text in both styles, with the last option of every setting chosen.
struct Subject {
    QString mcu;
    QString text[2]; // new, old
    // Counts the level-2 nodes that have children, one per setting given a choice; BM_Import
    // checks that matching the text gives back exactly this many.
    int settings = 0;

    Subject()
    {
        // The relative "PIC" folder below is looked up from here; the run cannot go on without it,
        // so it aborts.
        if (!QDir::setCurrent(QStringLiteral(ORVEX_DATA_DIR)))
            std::abort();
        QStringList candidates;
        if (const char *given = std::getenv("ORVEX_BENCH_DEVICE")) {
            candidates.append(QString::fromLocal8Bit(given));
        } else {
            // QDir::Size sorts the largest file first, so the first candidate that passes below is
            // the largest; mid(3) drops the "PIC" prefix, e.g. "PIC18F2550.cfgtree" gives
            // "18F2550".
            const QFileInfoList files =
                QDir(QStringLiteral("PIC"))
                    .entryInfoList({QStringLiteral("PIC*.cfgtree")}, QDir::Files, QDir::Size);
            for (const QFileInfo &f : files)
                candidates.append(f.completeBaseName().mid(3));
        }
        for (const QString &candidate : std::as_const(candidates)) {
            ConfigSession session;
            // A candidate is skipped if it fails to load or lacks either style.
            if (!session.load(candidate) || !OldStyleAvailable(session.tree()) ||
                !NewStyleAvailable(session.tree()))
                continue;
            mcu = candidate;
            QList<TreeNode *> choice;
            // Chooses the last child of each setting; the callback returns true for every node.
            session.tree().forEach([&](TreeNode *n) {
                if (n->level() == 2 && n->hasChildren()) {
                    choice.append(n->child(n->childCount() - 1));
                    ++settings;
                }
                return true;
            });
            session.chooseOnly(choice);
            // The bool indexes text, so text[0] holds the new style and text[1] the old one.
            for (const bool old : {false, true}) {
                ListSink sink;
                QStringList errors;
                generateText(session.tree(), options(mcu, old), sink, errors);
                text[old] = sink.lines.join(QLatin1Char('\n'));
            }
            std::fprintf(stderr, "device %s: %d settings\n", qPrintable(mcu), settings);
            return;
        }
        std::fprintf(stderr, "no device with both styles in " ORVEX_DATA_DIR "\n");
        std::abort();
    }
};

const Subject &subject()
{
    // Built once on first call and shared by every benchmark; its constructor may abort the whole
    // process.
    static const Subject s;
    return s;
}

void BM_Generate(benchmark::State &state)
{
    const Subject &s = subject();
    const bool old = state.range(0) != 0;
    ConfigSession session;
    // The load result is not checked here because Subject already loaded this device.
    session.load(s.mcu);
    ListSink sink;
    QStringList errors;
    for (auto _ : state) {
        generateText(session.tree(), options(s.mcu, old), sink, errors);
        benchmark::DoNotOptimize(sink.lines.size());
    }
    state.SetLabel(old ? "old" : "new");
}
BENCHMARK(BM_Generate)->ArgName("old")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Import(benchmark::State &state)
{
    const Subject &s = subject();
    const bool old = state.range(0) != 0;
    ConfigSession session;
    session.load(s.mcu);
    ListSink sink;
    QStringList errors;
    // Regenerates into the sink in the benchmark's style, so any regeneration the session starts
    // during the loop is part of the timing.
    session.generate = [&] { generateText(session.tree(), options(s.mcu, old), sink, errors); };
    qsizetype taken = 0;
    for (auto _ : state) {
        const ConfigTextMatch match =
            matchConfigText(readConfigText(s.text[old]), session.tree(), s.mcu);
        QList<TreeNode *> chosen;
        for (const MatchedChoice &c : match.choices)
            chosen.append(c.option);
        session.chooseOnly(chosen);
        // Only the last iteration's count is kept.
        taken = match.choices.size();
    }
    // An errored run is left out of TimingReporter's times, so no ratio is printed for that style.
    if (taken != s.settings)
        state.SkipWithError("the text did not give back every setting");
    state.SetLabel(old ? "old" : "new");
}
BENCHMARK(BM_Import)->ArgName("old")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // After the usual table, each import's time as a multiple of one regeneration in its style.
    std::printf("\nimport of %s relative to one regeneration in the same style:\n",
                qPrintable(subject().mcu));
    // Benchmark names take the form "BM_Import/old:1" from ArgName and Arg; style[4] is the digit
    // after "old:", and '1' means the old style.
    for (const char *style : {"old:0", "old:1"}) {
        const auto r =
            reporter.ratio(std::string("BM_Import/") + style, std::string("BM_Generate/") + style);
        // No line is printed for a style unless both of its runs finished without error.
        if (r)
            std::printf("  %-5s %8.2f\n", style[4] == '1' ? "old" : "new", *r);
    }
    benchmark::Shutdown();
    return 0;
}
