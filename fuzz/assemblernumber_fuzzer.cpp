// Feeds arbitrary bytes to the assembler number parser in every radix, and checks that a number it
// accepts reads back the same when written in the assembler's hex form.
#include "assemblernumber.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const int radix : {8, 10, 16}) {
        const std::optional<quint32> n = parseAssemblerNumber(text, radix);
        if (n && parseAssemblerNumber(QStringLiteral("H'%1'").arg(*n, 0, 16), radix) != n)
            abort();
    }
    assemblerRadix(text);
    return 0;
}
