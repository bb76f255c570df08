/*
 * Fingerprints a local file by streaming it through readBlocks in 4096-byte blocks and folding
 * each block into a running 32-bit value. The per-block folds are exported too, so data already in
 * memory gives the same values as the file would.
 */
#include "filefingerprint.h"

#include "filesystempath.h"

#include <QFile>
#include <array>

namespace {

// Builds the reflected CRC-32 byte table at compile time: each entry is its index shifted right
// eight times, with the polynomial 0xEDB88320 xored in whenever the bit shifted out is 1.
constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> crcTable = makeCrcTable();

// Calls step for each block until a read returns no bytes, either at end of file or on a read
// error. It returns false only for an empty name or a file that cannot be opened.
template<typename Step>
bool readBlocks(const QString &fileName, Step step)
{
    QFile file(toFileSystemPath(fileName));
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    char block[4096];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n <= 0)
            break;
        step(block, qsizetype(n));
    }
    return true;
}

} // namespace

// Adds each byte as an unsigned value and wraps modulo 2^32. For example, starting from
// 0xFFFFFFFF, the single byte 0x02 gives 0x00000001.
quint32 checksumUpdate(quint32 sum, const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        sum += quint8(data[i]);
    return sum;
}

// Indexes the table by the low byte of the register xored with the data byte.
quint32 crcUpdate(quint32 reg, const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        reg = reg + (crcTable[(reg ^ quint8(data[i])) & 0xFFu] ^ (reg >> 8));
    return reg;
}

qint32 FileChecksum(const QString &fileName)
{
    quint32 sum = 0xFFFFFFFFu;
    if (!readBlocks(fileName, [&](const char *d, qsizetype n) { sum = checksumUpdate(sum, d, n); }))
        return -1;
    return qint32(sum);
}

qint32 FileCRC32(const QString &fileName)
{
    quint32 reg = 0xFFFFFFFFu;
    if (!readBlocks(fileName, [&](const char *d, qsizetype n) { reg = crcUpdate(reg, d, n); }))
        return 0;
    // The register starts at all ones and is inverted at the end. An empty file therefore gives 0.
    return qint32(reg ^ 0xFFFFFFFFu);
}

qint64 FileSizeOf(const QString &fileName)
{
    QFile file(toFileSystemPath(fileName));
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}
