/*
 * Parses Intel HEX text into byte blocks sorted by address and answers byte and little-endian
 * value lookups. read walks the data line by line and checks each record with recordBytes. It also
 * tracks the base address set by type 02 and 04 records and gathers data records in file order,
 * extending the last block when a record continues it. Once the end record is reached, joined
 * sorts and merges the blocks. If any overlap, replayed rebuilds them byte by byte so that a later
 * record's bytes win. byteAt and littleEndianAt binary-search those blocks, so they rely on read
 * leaving them sorted and apart.
 */
#include "intelhex.h"

#include "orvexerror.h"

#include <algorithm>
#include <map>

namespace {

int hexDigit(char c)
{
    // Gives 0 to 15 for either letter case and -1 for anything else, which callers test for.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

[[noreturn]] void fail(int line, const QString &what)
{
    throw OrvexError(QStringLiteral("HEX file line %1: %2").arg(line).arg(what));
}

QString hex2(unsigned value)
{
    // Two upper-case digits, for example 0xA becomes "0A".
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The record's bytes after the colon, checked for digits, length and checksum.
QByteArray recordBytes(QByteArrayView text, int line)
{
    // Checks run in this order: even digit count, valid digits, minimum size, declared length,
    // then checksum.
    if (text.size() % 2 != 0)
        fail(line, QStringLiteral("odd number of hex digits"));
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            fail(line, QStringLiteral("bad hex digit"));
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    // Five bytes is the least a record can hold: count, two address bytes, type and checksum.
    if (bytes.size() < 5)
        fail(line, QStringLiteral("record too short"));
    // A record whose count byte is 0x03 must hold 8 bytes in all.
    if (bytes.size() != 5 + static_cast<quint8>(bytes[0]))
        fail(line, QStringLiteral("record length %1 does not match its %2 data bytes")
                       .arg(static_cast<quint8>(bytes[0]))
                       .arg(bytes.size() - 5));
    // Every byte, checksum included, must add to zero modulo 256. If the bytes sum to 0x05 with a
    // given checksum of 0x12, the expected checksum is 0x12 - 0x05 = 0x0D.
    quint8 sum = 0;
    for (const char b : std::as_const(bytes))
        sum += static_cast<quint8>(b);
    if (sum != 0) {
        const quint8 given = static_cast<quint8>(bytes.back());
        fail(line, QStringLiteral("bad checksum 0x%1 (0x%2 expected)")
                       .arg(hex2(given), hex2(static_cast<quint8>(given - sum))));
    }
    return bytes;
}

// The blocks sorted and joined; nullopt when records overlap.
std::optional<QList<IntelHex::Block>> joined(QList<IntelHex::Block> blocks)
{
    // stable_sort keeps file order among blocks that start at the same address.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto &a, const auto &b) { return a.address < b.address; });
    bool overlap = false;
    for (qsizetype i = 1; i < blocks.size() && !overlap; ++i) {
        const auto &prev = blocks[i - 1];
        // The sum is done in 64 bits so that a block ending at the top of the 32-bit space cannot
        // wrap. A block at 0x100 with 16 bytes ends at 0x110, so a next block at 0x10F overlaps.
        overlap = quint64(prev.address) + quint64(prev.bytes.size()) > blocks[i].address;
    }
    if (overlap)
        return std::nullopt;
    QList<IntelHex::Block> merged;
    for (IntelHex::Block &b : blocks) {
        // Blocks that touch are merged: 0x100 plus 16 bytes meets a block at 0x110.
        if (!merged.isEmpty() &&
            quint64(merged.back().address) + quint64(merged.back().bytes.size()) == b.address)
            merged.back().bytes.append(b.bytes);
        else
            merged.append(std::move(b));
    }
    return merged;
}

// Overlapping records byte by byte in file order, so that the later one wins as in a programmer.
QList<IntelHex::Block> replayed(const QList<IntelHex::Block> &fileOrder)
{
    // Each write to an address replaces the earlier byte there, and the map then yields addresses
    // in ascending order.
    std::map<quint32, char> bytes;
    for (const IntelHex::Block &b : fileOrder)
        for (qsizetype i = 0; i < b.bytes.size(); ++i)
            bytes[b.address + quint32(i)] = b.bytes[i];
    QList<IntelHex::Block> blocks;
    for (const auto &[address, byte] : bytes) {
        // A new block starts wherever an address does not directly follow the last byte written.
        if (blocks.isEmpty() ||
            quint64(blocks.back().address) + quint64(blocks.back().bytes.size()) != address)
            blocks.append(IntelHex::Block{address, QByteArray()});
        blocks.back().bytes.append(byte);
    }
    return blocks;
}

} // namespace

bool looksLikeIntelHex(QByteArrayView data)
{
    qsizetype i = 0;
    // Leading whitespace is skipped. After that, the first character must be ':', followed by
    // nothing but hex digits up to the line end. Parity and checksum are left for read to report.
    while (i < data.size() && isBlank(data[i]))
        ++i;
    if (i >= data.size() || data[i] != ':')
        return false;
    qsizetype digits = 0;
    for (++i; i < data.size() && data[i] != '\r' && data[i] != '\n'; ++i, ++digits) {
        if (hexDigit(data[i]) < 0)
            return false;
    }
    // Ten digits make the five bytes every record needs.
    return digits >= 10; // length, address, type and checksum
}

IntelHex IntelHex::read(QByteArrayView data)
{
    QList<Block> fileOrder;
    quint32 base = 0;
    bool ended = false;
    bool sawRecord = false;
    int line = 0;
    qsizetype pos = 0;
    // The loop stops at the end record, so anything after it is never read.
    while (pos < data.size() && !ended) {
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        // Blanks around a record are ignored, and a line that is blank after trimming is skipped.
        const QByteArrayView text = data.sliced(pos, end - pos).trimmed();
        // A "\r\n" pair counts as one line break. A lone '\r' or '\n' also ends a line.
        pos = end + (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        ++line;
        if (text.isEmpty())
            continue;
        if (text.front() != ':')
            fail(line, QStringLiteral("not a record (no ':' at its start)"));
        sawRecord = true;
        const QByteArray record = recordBytes(text.sliced(1), line);
        const quint8 count = static_cast<quint8>(record[0]);
        // The 16-bit offset is big-endian, from bytes 1 and 2.
        const quint32 offset = (quint32(quint8(record[1])) << 8) | quint8(record[2]);
        const quint8 type = static_cast<quint8>(record[3]);
        // recordBytes has already checked the size is 5 plus count, so this slice stays in range.
        const QByteArrayView payload = QByteArrayView(record).sliced(4, count);
        const auto needs = [&](quint8 size) {
            if (count != size)
                fail(line, QStringLiteral("a type %1 record holds %2 bytes, not %3")
                               .arg(hex2(type))
                               .arg(size)
                               .arg(count));
        };
        const auto upper16 = [&] {
            return (quint32(quint8(payload[0])) << 8) | quint8(payload[1]);
        };
        switch (type) {
        case 0x00:
            if (count == 0)
                break;
            // With offset 0xFFF0 and 0x20 bytes, the record passes the end of its window. Each
            // byte is then placed on its own, so the last 16 land at base + 0x0000 through base +
            // 0x000F.
            if (offset + count <= 0x10000u) {
                const quint32 address = base + offset;
                if (!fileOrder.isEmpty() &&
                    quint64(fileOrder.back().address) + quint64(fileOrder.back().bytes.size()) ==
                        address)
                    fileOrder.back().bytes.append(payload);
                else
                    fileOrder.append(Block{address, payload.toByteArray()});
            } else {
                // The offset wraps within its 64 KiB window.
                for (quint32 i = 0; i < count; ++i)
                    fileOrder.append(Block{base + ((offset + i) & 0xFFFFu),
                                           QByteArray(1, payload[qsizetype(i)])});
            }
            break;
        case 0x01:
            needs(0);
            ended = true;
            break;
        case 0x02:
            needs(2);
            // A segment value is multiplied by 16, so 0x1000 gives a base of 0x10000.
            base = upper16() << 4;
            break;
        case 0x04:
            needs(2);
            // A linear value is shifted up 16 bits, so 0x0030 gives 0x300000, where PIC18
            // configuration bytes sit.
            base = upper16() << 16;
            break;
        case 0x03:
        case 0x05:
            // Start address records have their length checked, and their contents are ignored.
            needs(4);
            break;
        default:
            fail(line, QStringLiteral("unknown record type %1").arg(hex2(type)));
        }
    }
    // Input with no record at all gets its own message, apart from a file cut short.
    if (!ended && !sawRecord)
        throw OrvexError(QStringLiteral("HEX file: no records"));
    if (!ended)
        throw OrvexError(
            QStringLiteral("HEX file line %1: the file ends without its end record (cut short?)")
                .arg(line));
    IntelHex hex;
    std::optional<QList<Block>> blocks = joined(fileOrder);
    // Overlapping records fall back to the byte-by-byte replay.
    hex.m_blocks = blocks ? std::move(*blocks) : replayed(fileOrder);
    return hex;
}

std::optional<quint8> IntelHex::byteAt(quint32 address) const
{
    // upper_bound finds the first block starting after the address, so only the block before it
    // can hold the address. With blocks at 0x0 (16 bytes) and 0x300000, address 0x8 steps back to
    // the first block, at index 8.
    auto it = std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), address,
                               [](quint32 a, const Block &b) { return a < b.address; });
    if (it == m_blocks.cbegin())
        return std::nullopt;
    --it;
    const quint64 index = quint64(address) - it->address;
    // The address falls in the gap past that block's end.
    if (index >= quint64(it->bytes.size()))
        return std::nullopt;
    return static_cast<quint8>(it->bytes[qsizetype(index)]);
}

std::optional<quint32> IntelHex::littleEndianAt(quint32 address, int size) const
{
    // Rejects sizes outside 1 to 4 and ranges that would run past the top of the 32-bit space.
    if (size < 1 || size > 4 || quint64(address) + quint64(size) > 0x100000000ull)
        return std::nullopt;
    quint32 value = 0;
    // Reads the highest address first and shifts each byte up, so the byte at `address` ends up
    // lowest. Bytes 0x34 then 0x12 give 0x1234.
    for (int i = size - 1; i >= 0; --i) {
        const std::optional<quint8> b = byteAt(address + quint32(i));
        if (!b)
            return std::nullopt;
        value = (value << 8) | *b;
    }
    return value;
}
