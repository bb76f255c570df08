// Time to read the configuration part of every device file of the packs in a folder, beside the
// time to merely read the same files' bytes, so the ratio shows what the streaming reader costs
// and what stopping at the end of the configuration part saves.
//
// The folder is ORVEX_BENCH_PACKS (installed packs, <vendor>/<family>/<version>/, or one pack's
// root); without it the test packs in tests/fixtures/packs are used.

#include "orvexerror.h"
#include "packindexreader.h"
#include "packscanner.h"
#include "packsource.h"
#include "picconfigreader.h"
#include "timingreporter.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

struct DeviceFile {
    QString path;
    QString name;
};

QList<DeviceFile> collectFiles()
{
    const char *given = std::getenv("ORVEX_BENCH_PACKS");
    const QString folder = given ? QString::fromLocal8Bit(given)
                                 : QStringLiteral(ORVEX_FIXTURES_DIR "/packs/installed");
    QList<DeviceFile> files;
    qint64 bytes = 0;
    for (const PackCandidate &pack : PackScanner::newest(PackScanner::find({folder}))) {
        if (!pack.error.isEmpty() || PackSource::isArchiveName(pack.path))
            continue;
        const std::unique_ptr<PackSource> source = PackSource::open(pack.path);
        const PackIndex index = PackIndexReader(*source->openFile(source->indexName()),
                                                source->displayPath(source->indexName()))
                                    .read();
        for (const PackIndex::Device &d : index.devices) {
            const QString path = QDir(pack.path).filePath(d.file);
            if (QFile::exists(path)) {
                files.append({path, d.name.mid(3)});
                bytes += QFileInfo(path).size();
            }
        }
    }
    std::fprintf(stderr, "%s: %lld device files, %lld bytes\n", qPrintable(folder),
                 qint64(files.size()), bytes);
    return files;
}

const QList<DeviceFile> &deviceFiles()
{
    static const QList<DeviceFile> files = collectFiles();
    return files;
}

void BM_ReadBytes(benchmark::State &state)
{
    for (auto _ : state) {
        for (const DeviceFile &f : deviceFiles()) {
            QFile file(f.path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot open a device file");
                return;
            }
            benchmark::DoNotOptimize(file.readAll());
        }
    }
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_ReadConfiguration(benchmark::State &state)
{
    int failed = 0;
    for (auto _ : state) {
        for (const DeviceFile &f : deviceFiles()) {
            QFile file(f.path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot open a device file");
                return;
            }
            try {
                benchmark::DoNotOptimize(PicConfigReader(file, f.path).read(f.name));
            } catch (const OrvexError &) {
                ++failed; // a bad file costs its reading all the same
            }
        }
    }
    state.counters["bad_files"] = failed / double(state.iterations());
}
BENCHMARK(BM_ReadConfiguration)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r = reporter.ratio("BM_ReadConfiguration", "BM_ReadBytes"))
        std::printf("\nreading every device's configuration part relative to reading the files' "
                    "bytes: %.2f\n",
                    *r);
    benchmark::Shutdown();
    return 0;
}
