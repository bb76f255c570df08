// Feeds arbitrary bytes, as a pack's index (<vendor>.<name>.pdsc), through the streaming reader,
// whole and header-only, and the release versions it finds through the comparison that picks the
// newest installed copy of a pack, which must order any versions consistently.
#include "packindexreader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

PackIndex readIndex(QByteArray bytes, bool headerOnly)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PackIndexReader reader(buffer, QStringLiteral("Acme.PIC16F-Test_DFP.pdsc"));
    return headerOnly ? reader.readHeader() : reader.read();
}

int sign(int x)
{
    return (x > 0) - (x < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const PackIndex index = readIndex(bytes, false);
    const PackIndex header = readIndex(bytes, true);
    for (const PackIndex::Device &device : index.devices) {
        if (device.name.isEmpty() || device.file.isEmpty())
            std::abort();
    }

    // Three versions: the two read, and one taken from the input's text.
    const QString a = index.version;
    const QString b = header.version;
    const QString c = QString::fromLatin1(bytes.left(32)).section(QLatin1Char(' '), 0, 0);
    for (const QString &x : {a, b, c}) {
        if (compareVersions(x, x) != 0)
            std::abort();
        for (const QString &y : {a, b, c}) {
            if (sign(compareVersions(x, y)) != -sign(compareVersions(y, x)))
                std::abort();
            for (const QString &z : {a, b, c}) {
                if (compareVersions(x, y) <= 0 && compareVersions(y, z) <= 0 &&
                    compareVersions(x, z) > 0)
                    std::abort();
            }
        }
    }
    return 0;
}
