// Feeds arbitrary bytes, as configuration text, through the reader, the device-name lookup and the
// matching against a small two-register device.
#include "configimport.h"
#include "configtreefile.h"
#include "textfile.h"
#include "treenode.h"

#include <cstddef>
#include <cstdint>

namespace {

const Tree &device()
{
    static Tree tree;
    if (tree.isEmpty()) {
        parseConfigTreeText(u"18F2550\n"
                            "\tCONFIG1H\n"
                            "\t\tFOSC\n"
                            "\t\t\tdesc = Oscillator\n"
                            "\t\t\tHS\n"
                            "\t\t\t\t__config = _FOSC_HS_1H\n"
                            "\t\t\t\tconfig = FOSC = HS\n"
                            "\t\t\tXT\n"
                            "\t\t\t\tlegacy = _XT_OSC_1H\n"
                            "\t\t\t\tconfig = FOSC = XT\n"
                            "\tCONFIG2H\n"
                            "\t\tWDT\n"
                            "\t\t\tOFF\n"
                            "\t\t\t\t__config = _WDT_OFF_2H\n"
                            "\t\t\t\tconfig = WDT = OFF\n",
                            tree);
    }
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ConfigTextReading reading = readConfigText(TextFile::decode(bytes));
    deviceNamedIn(reading, {QString(), QStringLiteral("18F2550"), QStringLiteral("10F200")});
    const ConfigTextMatch match = matchConfigText(reading, device(), QStringLiteral("18F2550"));
    for (const UnmatchedItem &item : match.unmatched)
        unmatchedLine(item);
    return 0;
}
