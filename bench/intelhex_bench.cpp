// Time to read a full PIC18 firmware image from its Intel HEX text and take its configuration
// bytes, beside a plain scan of the same text (counting its lines). The image is generated: 128 KiB
// of program memory (ORVEX_BENCH_HEX_KIB sets another size), the configuration bytes at 0x300000
// and 1 KiB of EEPROM at 0xF00000, in 16-byte records as gpasm writes them.

#include "intelhex.h"
#include "timingreporter.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr quint32 configAddress = 0x300000;
// The number of configuration bytes written at configAddress and read back by
// BM_ReadConfiguration.
constexpr int configBytes = 14;

// A record is the byte count, the 16-bit offset high byte first, the type, the data and a checksum
// that makes the sum of all bytes zero modulo 256, written as uppercase hex and ended with CRLF;
// the end record (type 1, no data) sums to 1, so its checksum is 0xFF and it reads ":00000001FF".
void appendRecord(QByteArray &out, quint8 type, quint16 offset, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size())).append(char(offset >> 8)).append(char(offset & 0xFF));
    bytes.append(char(type)).append(data);
    quint8 sum = 0;
    for (const char b : std::as_const(bytes))
        sum += quint8(b);
    bytes.append(char(quint8(-sum)));
    out += ':' + bytes.toHex().toUpper() + "\r\n";
}

void appendData(QByteArray &out, quint32 address, qsizetype size, quint32 &seed)
{
    // No real address shifted right by 16 can equal 0xFFFFFFFF, so the first chunk always writes a
    // type 4 record.
    quint32 upper = 0xFFFFFFFF;
    for (qsizetype done = 0; done < size; done += 16) {
        const quint32 at = address + quint32(done);
        // A type 4 record carries the upper 16 address bits and is written whenever they change;
        // at 0x300000 its data is 00 30.
        if (at >> 16 != upper) {
            upper = at >> 16;
            appendRecord(out, 4, 0, QByteArray(1, char(upper >> 8)) + char(upper & 0xFF));
        }
        // Chunks are 16 bytes except a shorter last one, so the 14 configuration bytes make a
        // single record.
        QByteArray data(qMin<qsizetype>(16, size - done), Qt::Uninitialized);
        for (char &b : data) {
            // A linear congruential step whose top byte gives each data byte; the seed is shared
            // by all three calls, so the image is the same on every run.
            seed = seed * 1103515245u + 12345u;
            b = char(seed >> 24);
        }
        appendRecord(out, 0, quint16(at & 0xFFFF), data);
    }
}

const QByteArray &image()
{
    // Built once, on first use.
    static const QByteArray text = [] {
        qsizetype kib = 128;
        if (const char *given = std::getenv("ORVEX_BENCH_HEX_KIB"))
            kib = std::atoi(given);
        QByteArray out;
        quint32 seed = 1;
        appendData(out, 0, kib * 1024, seed);
        appendData(out, configAddress, configBytes, seed);
        appendData(out, 0xF00000, 1024, seed);
        appendRecord(out, 1, 0, {});
        std::fprintf(stderr, "image: %lld KiB of program memory, %lld bytes of HEX text\n",
                     static_cast<long long>(kib), static_cast<long long>(out.size()));
        return out;
    }();
    return text;
}

void BM_ScanLines(benchmark::State &state)
{
    const QByteArray &text = image();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.count('\n'));
    // The byte count lets both benchmarks report a throughput over the same text.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ScanLines)->Unit(benchmark::kMicrosecond);

void BM_ReadConfiguration(benchmark::State &state)
{
    const QByteArray &text = image();
    for (auto _ : state) {
        const IntelHex hex = IntelHex::read(text);
        quint32 folded = 0;
        for (int i = 0; i < configBytes; ++i)
            folded = folded * 31 + hex.littleEndianAt(configAddress + quint32(i), 1).value_or(0);
        benchmark::DoNotOptimize(folded);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadConfiguration)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed only if both benchmarks ran without error.
    if (const auto r = reporter.ratio("BM_ReadConfiguration", "BM_ScanLines"))
        std::printf("\nreading the image and its configuration bytes relative to one line scan: "
                    "%.2f\n",
                    *r);
    benchmark::Shutdown();
    return 0;
}
