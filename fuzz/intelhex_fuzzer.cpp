// Feeds arbitrary bytes through the Intel HEX recognition and reader, then reads words back
// around the addresses the file set.
#include "intelhex.h"
#include "orvexerror.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    looksLikeIntelHex(bytes);
    try {
        const IntelHex hex = IntelHex::read(bytes);
        quint32 previousEnd = 0;
        for (const IntelHex::Block &block : hex.blocks()) {
            // Blocks are sorted, apart and never empty.
            if (block.bytes.isEmpty() || (previousEnd && block.address <= previousEnd))
                abort();
            previousEnd = block.address + quint32(block.bytes.size());
            for (const quint32 address : {block.address - 1, block.address, previousEnd - 1})
                for (int n = 1; n <= 4; ++n)
                    hex.littleEndianAt(address, n);
            if (hex.byteAt(block.address) != quint8(block.bytes.front()))
                abort();
        }
    } catch (const OrvexError &) {
    }
    return 0;
}
