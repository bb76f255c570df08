#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// True when the data starts (after blanks) with an Intel HEX record: ':' and hex digits up to the
// end of its line. A damaged file still looks like one, so that reading it reports the damage.
bool looksLikeIntelHex(QByteArrayView data);

// The bytes an Intel HEX file sets, by address. Data (00), end-of-file (01), extended segment (02)
// and extended linear (04) address records are read; start addresses (03, 05) are not needed.
class IntelHex {
public:
    // Consecutive bytes from `address` on; blocks are sorted, apart and never empty.
    struct Block {
        quint32 address = 0;
        QByteArray bytes;
    };

    // Throws OrvexError naming the line for a bad record, digit, length or checksum and for a
    // file without its end record; nothing is returned then.
    static IntelHex read(QByteArrayView data);

    const QList<Block> &blocks() const { return m_blocks; }
    std::optional<quint8> byteAt(quint32 address) const;
    // The little-endian value of `size` (1 to 4) bytes from `address`, when the file sets all of
    // them. A PIC16 word at word address W is the two bytes at 2*W; PIC18 configuration bytes sit
    // at their own addresses from 0x300000.
    std::optional<quint32> littleEndianAt(quint32 address, int size) const;

private:
    QList<Block> m_blocks;
};
