// Time of one full regeneration of the largest fixture device, in each style and line mode, beside
// the time of loading that device (unscramble, parse, copy into the view tree) in the same run.

#include "configsession.h"
#include "generator.h"
#include "scrambler.h"
#include "timingreporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

const QString mcu = QStringLiteral("18F2550");

class ListSink : public OutputSink {
public:
    QStringList lines;
    void clearLines() override { lines.clear(); }
    void appendLine(const QString &line) override { lines.append(line); }
    void setLexerByName(const QString &) override {}
};

// A data folder holding the scrambled fixture, made the working directory for the whole run.
struct DataFolder {
    QTemporaryDir dir;
    DataFolder()
    {
        QFile plain(QStringLiteral(ORVEX_FIXTURES_DIR "/generate/trees/p18f2550.txt"));
        if (!plain.open(QIODevice::ReadOnly))
            std::abort();
        QDir(dir.path()).mkpath(QStringLiteral("PIC"));
        QFile out(dir.path() + QStringLiteral("/PIC/PIC") + mcu + QStringLiteral(".cfgtree"));
        if (!out.open(QIODevice::WriteOnly) || out.write(Scrambler::transform(plain.readAll())) < 0)
            std::abort();
        out.close();
        QDir::setCurrent(dir.path());
    }
};

DataFolder &dataFolder()
{
    static DataFolder folder;
    return folder;
}

void BM_DeviceLoad(benchmark::State &state)
{
    dataFolder();
    ConfigSession session;
    for (auto _ : state) {
        session.clear();
        benchmark::DoNotOptimize(session.load(mcu));
    }
}
BENCHMARK(BM_DeviceLoad);

void BM_Generate(benchmark::State &state)
{
    dataFolder();
    ConfigSession session;
    session.load(mcu);
    OutputOptions options;
    options.mcuName = mcu;
    options.style = state.range(0) != 0 ? OutputStyle::Old : OutputStyle::New;
    options.longLines = state.range(1) != 0;
    options.commentsEnabled = !options.longLines;
    ListSink sink;
    QStringList errors;
    for (auto _ : state) {
        generateText(session.tree(), options, sink, errors);
        benchmark::DoNotOptimize(sink.lines.size());
    }
    state.SetLabel(std::string(options.style == OutputStyle::Old ? "old" : "new") +
                   (options.longLines ? " long" : " one"));
}
BENCHMARK(BM_Generate)->ArgNames({"old", "long"})->ArgsProduct({{0, 1}, {0, 1}});

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // After the usual table, each run's time as a multiple of the device load's.
    if (reporter.time("BM_DeviceLoad")) {
        std::printf("\nrelative to one device load of %s:\n", mcu.toLatin1().constData());
        for (const auto &entry : reporter.times())
            std::printf("  %-32s %8.3f\n", entry.first.c_str(),
                        *reporter.ratio(entry.first, "BM_DeviceLoad"));
    }
    benchmark::Shutdown();
    return 0;
}
