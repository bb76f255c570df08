// The assembler form of the generated text (no Tessel3 wrapper) assembled by gpasm for real
// devices: the configuration words in the hex output must hold the chosen options' symbols.

#include "configtreefile.h"
#include "generatetestsupport.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// The same folder feeds readHeader and gpasm's include path, so the symbol values compared below
// are the ones gpasm assembles with.
const QString headerDir = QStringLiteral("/usr/share/gputils/header");

// Symbol values of a device header and, for option symbols, the register whose section lists them.
struct DeviceHeader {
    // Every symbol defined with an EQU line anywhere in the header, including the register address
    // symbols later looked up as '_' plus the register name.
    std::map<QString, quint32> values;
    // Filled only for symbols inside an "Options" section, so register address symbols and other
    // plain definitions have no entry here.
    std::map<QString, QString> registerOf;
};

// Reads the header line by line, keeping the register of the section being read; a missing header
// throws std::runtime_error, which ends the test.
DeviceHeader readHeader(const QString &file)
{
    QFile f(headerDir + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing gputils header " + file.toStdString());
    // Static so each pattern is compiled once; a line such as ";----- REG Options" makes REG the
    // current register.
    static const QRegularExpression section(QStringLiteral("^;-----\\s+(\\w+)\\s+Options"));
    // A line such as "_X EQU H'1F'" records _X as 0x1F.
    static const QRegularExpression equ(QStringLiteral("^(_\\w+)\\s+EQU\\s+H'([0-9A-Fa-f]+)'"));
    DeviceHeader header;
    QString currentRegister;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        // The section test must come before the generic ";-----" test, since section lines also
        // start with ";-----" and would otherwise clear the register they name.
        if (const auto m = section.match(line); m.hasMatch()) {
            currentRegister = m.captured(1);
        } else if (line.startsWith(QLatin1String(";-----"))) {
            currentRegister.clear();
        } else if (const auto m = equ.match(line); m.hasMatch()) {
            // A symbol defined twice keeps its last value.
            header.values[m.captured(1)] = m.captured(2).toUInt(nullptr, 16);
            if (!currentRegister.isEmpty())
                header.registerOf[m.captured(1)] = currentRegister;
        }
    }
    return header;
}

// Intel HEX into a byte map; nullopt on a malformed record or checksum.
std::optional<std::map<quint32, quint8>> parseIntelHex(const QByteArray &text)
{
    // Keys are absolute byte addresses; a later data record for the same address overwrites the
    // earlier byte.
    std::map<quint32, quint8> bytes;
    quint32 base = 0;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(':'))
            return std::nullopt;
        const QByteArray record = QByteArray::fromHex(line.mid(1));
        // A record is count, two offset bytes, type, the data and a checksum, so it holds exactly
        // 5 + count bytes; e.g. count 2 needs 7.
        if (record.size() < 5 || record.size() != 5 + quint8(record[0]))
            return std::nullopt;
        // The quint8 sum wraps mod 256, and a valid record's bytes, checksum included, add up to
        // zero.
        quint8 sum = 0;
        for (char c : record)
            sum += quint8(c);
        if (sum != 0)
            return std::nullopt;
        const int count = quint8(record[0]);
        // The 16-bit offset is big-endian and is added to the base set by the last
        // extended-address record.
        const quint32 offset = (quint8(record[1]) << 8) | quint8(record[2]);
        const int type = quint8(record[3]);
        if (type == 0) {
            for (int i = 0; i < count; ++i)
                bytes[base + offset + quint32(i)] = quint8(record[4 + i]);
        } else if (type == 4 && count == 2) {
            // Extended linear address: the two data bytes become the upper 16 bits, e.g. 0x0030
            // gives base 0x300000.
            base = ((quint8(record[4]) << 8) | quint8(record[5])) << 16;
        } else if (type == 2 && count == 2) {
            // Extended segment address: the value is multiplied by 16, e.g. 0x1000 gives base
            // 0x10000.
            base = ((quint8(record[4]) << 8) | quint8(record[5])) << 4;
        } else if (type == 1) {
            // End-of-file record; any lines after it are ignored, as are record types not handled
            // above.
            break;
        }
    }
    return bytes;
}

struct AssemblerDevice {
    const char *fixture;
    const char *mcu;
    const char *header;
    // When true, a register is read as one byte at its address; otherwise as a 16-bit word at
    // twice its address, low byte first.
    bool byteRegisters; // PIC18: one configuration byte per register
    // Setting and option texts, matched exactly against the tree; an empty list keeps the
    // fixture's defaults.
    std::vector<std::pair<const char *, const char *>> choices;
    // The symbols ANDed per register into the expected value, one for each setting, defaults
    // included.
    std::vector<const char *> expectedSymbols; // one per setting
};

std::vector<AssemblerDevice> devices()
{
    // Each fixture appears once with its defaults and once with some choices changed, so both
    // selection paths reach the hex output.
    return {
        {"p10f200",
         "10F200",
         "p10f200.inc",
         false,
         {},
         {"_OSC_IntRC", "_WDTE_OFF", "_CP_OFF", "_MCLRE_ON"}},
        {"p10f200",
         "10F200",
         "p10f200.inc",
         false,
         {{"MCLRE", "Digital I/O"}, {"CP", "Protected"}, {"WDTE", "WDT on"}},
         {"_OSC_IntRC", "_WDTE_ON", "_CP_ON", "_MCLRE_OFF"}},
        {"p16f1827",
         "16F1827",
         "p16f1827.inc",
         false,
         {},
         {"_FOSC_INTOSC", "_WDTE_OFF", "_PWRTE_ON", "_MCLRE_ON", "_CP_OFF", "_BOREN_ON",
          "_CLKOUTEN_OFF", "_FCMEN_ON", "_WRT_OFF", "_PLLEN_OFF", "_STVREN_ON", "_BORV_LO",
          "_LVP_OFF"}},
        {"p16f1827",
         "16F1827",
         "p16f1827.inc",
         false,
         {{"FOSC", "HS"}, {"WDTE", "NSLEEP"}, {"BORV", "HI"}, {"WRT", "BOOT"}, {"LVP", "ON"}},
         {"_FOSC_HS", "_WDTE_NSLEEP", "_PWRTE_ON", "_MCLRE_ON", "_CP_OFF", "_BOREN_ON",
          "_CLKOUTEN_OFF", "_FCMEN_ON", "_WRT_BOOT", "_PLLEN_OFF", "_STVREN_ON", "_BORV_HI",
          "_LVP_ON"}},
        {"p18f2550",
         "18F2550",
         "p18f2550.inc",
         true,
         {},
         {"_PLLDIV_5_1L",  "_CPUDIV_OSC1_PLL2_1L", "_USBDIV_2_1L",    "_FOSC_HSPLL_HS_1H",
          "_FCMEN_OFF_1H", "_IESO_OFF_1H",         "_PWRT_ON_2L",     "_BOR_ON_2L",
          "_BORV_3_2L",    "_VREGEN_ON_2L",        "_WDT_OFF_2H",     "_WDTPS_32768_2H",
          "_CCP2MX_ON_3H", "_PBADEN_OFF_3H",       "_LPT1OSC_OFF_3H", "_MCLRE_ON_3H",
          "_STVREN_ON_4L", "_LVP_OFF_4L",          "_XINST_OFF_4L",   "_DEBUG_OFF_4L"}},
        {"p18f2550",
         "18F2550",
         "p18f2550.inc",
         true,
         {{"PLLDIV", "Divide by 3"},
          {"FOSC", "INTIO"},
          {"WDTPS", "1:128"},
          {"DEBUG", "ON"},
          {"BORV", "1"}},
         {"_PLLDIV_3_1L",  "_CPUDIV_OSC1_PLL2_1L", "_USBDIV_2_1L",    "_FOSC_INTOSCIO_EC_1H",
          "_FCMEN_OFF_1H", "_IESO_OFF_1H",         "_PWRT_ON_2L",     "_BOR_ON_2L",
          "_BORV_1_2L",    "_VREGEN_ON_2L",        "_WDT_OFF_2H",     "_WDTPS_128_2H",
          "_CCP2MX_ON_3H", "_PBADEN_OFF_3H",       "_LPT1OSC_OFF_3H", "_MCLRE_ON_3H",
          "_STVREN_ON_4L", "_LVP_OFF_4L",          "_XINST_OFF_4L",   "_DEBUG_ON_4L"}},
    };
}

// Per register: the bits in which the options of any of its settings differ, i.e. the bits the
// chosen options decide.
std::map<QString, quint32> decidedBits(const Tree &tree, const DeviceHeader &header)
{
    // For each setting (level 2), each option's value is XORed with the first option's and ORed
    // into its register's mask; e.g. options 0x3FFB and 0x3FFF differ only in bit 2, giving mask
    // 0x4.
    std::map<QString, quint32> masks;
    tree.forEach([&](TreeNode *setting) {
        if (setting->level() != 2)
            return true;
        std::optional<quint32> first;
        for (int i = 0; i < setting->childCount(); ++i) {
            const QString symbol = FindAttribute(setting->child(i), QStringLiteral("__config"));
            // Options without a "__config" symbol add no bits.
            if (symbol.isEmpty())
                continue;
            // at() throws std::out_of_range if a symbol is absent from the header or outside every
            // Options section, failing the test.
            const quint32 value = header.values.at(symbol);
            if (!first)
                first = value;
            masks[header.registerOf.at(symbol)] |= value ^ *first;
        }
        return true;
    });
    return masks;
}

QStringList assemblerText(const ConfigSession &session, const AssemblerDevice &d, bool oldStyle,
                          bool longLines)
{
    OutputOptions o;
    o.mcuName = QLatin1String(d.mcu);
    o.tessel3 = false;
    // Old style keeps headers and new style drops them, so both header forms get assembled across
    // the loop.
    o.headers = oldStyle; // the old style keeps its header comment; the new style is bare
    o.style = oldStyle ? OutputStyle::Old : OutputStyle::New;
    o.longLines = longLines;
    // Long lines run with comments disabled, as the document itself does.
    o.commentsEnabled = !longLines;
    QStringList lines = generate(session, o).lines;
    // Strips any wrapper lines left even with tessel3 off, so gpasm sees only directives.
    lines.removeAll(QStringLiteral("ASM"));
    lines.removeAll(QStringLiteral("ENDASM"));
    // LIST names the device and the include supplies the symbols the generated lines use; END
    // closes the source.
    return QStringList{QStringLiteral("  LIST p=") + o.mcuName, QStringLiteral("  #include <") +
                                                                    QLatin1String(d.header) +
                                                                    QLatin1Char('>')} +
           lines + QStringList{QStringLiteral("  END")};
}

TEST(AssemblerCheck, ConfigurationWordsHoldTheChosenSymbols)
{
    const QString gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
    // An empty result means gpasm is not on PATH; the test fails rather than skips.
    ASSERT_FALSE(gpasm.isEmpty()) << "gpasm (Debian package gputils) is not installed";

    for (const AssemblerDevice &d : devices()) {
        const DeviceHeader header = readHeader(QLatin1String(d.header));
        ConfigSession session;
        loadFixtureDevice(session, QLatin1String(d.mcu), QLatin1String(d.fixture));
        for (const auto &choice : d.choices) {
            const auto &setting = choice.first;
            const auto &option = choice.second;
            TreeNode *found = nullptr;
            session.tree().forEach([&](TreeNode *n) {
                if (n->level() == 3 && n->parent()->text == QLatin1String(setting) &&
                    n->text == QLatin1String(option))
                    found = n;
                // The callback asks to continue only while nothing has matched.
                return !found;
            });
            ASSERT_TRUE(found) << setting << "=" << option;
            session.ChooseOption(found);
        }

        std::map<QString, quint32> expected;
        for (const char *symbol : d.expectedSymbols) {
            ASSERT_TRUE(header.registerOf.count(QLatin1String(symbol))) << symbol;
            const QString reg = header.registerOf.at(QLatin1String(symbol));
            // Each register starts at all ones so the first symbol's AND sets it and later ones
            // clear further bits.
            expected.try_emplace(reg, 0xFFFFFFFFu);
            expected[reg] &= header.values.at(QLatin1String(symbol));
        }
        const std::map<QString, quint32> masks = decidedBits(session.tree(), header);

        // All four combinations of style and line mode must assemble to the same decided bits.
        for (bool oldStyle : {false, true}) {
            for (bool longLines : {false, true}) {
                SCOPED_TRACE(testing::Message() << d.mcu << (oldStyle ? " old" : " new")
                                                << (longLines ? " long" : " one per line")
                                                << " choices " << d.choices.size());
                // A fresh temporary folder per run, removed at the end of the iteration, keeps one
                // run's hex from being read by the next.
                QTemporaryDir dir;
                QFile source(dir.filePath(QStringLiteral("config.asm")));
                ASSERT_TRUE(source.open(QIODevice::WriteOnly));
                const QStringList text = assemblerText(session, d, oldStyle, longLines);
                source.write((text.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
                source.close();

                QProcess p;
                p.setWorkingDirectory(dir.path());
                p.setProcessChannelMode(QProcess::MergedChannels);
                // gpasm writes config.hex beside config.asm in the working folder.
                p.start(gpasm, {QStringLiteral("-I"), headerDir, QStringLiteral("config.asm")});
                // Waits up to 60 seconds; a hang fails the assertion.
                ASSERT_TRUE(p.waitForFinished(60000));
                const QString messages = QString::fromLocal8Bit(p.readAll());
                ASSERT_EQ(p.exitCode(), 0) << messages.toStdString() << "\n"
                                           << text.join(QLatin1Char('\n')).toStdString();
                // A zero exit code alone is not enough: any message mentioning Error also fails
                // the run.
                EXPECT_FALSE(messages.contains(QLatin1String("Error"))) << messages.toStdString();

                QFile hexFile(dir.filePath(QStringLiteral("config.hex")));
                ASSERT_TRUE(hexFile.open(QIODevice::ReadOnly));
                const auto bytes = parseIntelHex(hexFile.readAll());
                ASSERT_TRUE(bytes.has_value());

                for (const auto &[reg, value] : expected) {
                    const quint32 mask = masks.at(reg);
                    // A zero mask would make the comparison below vacuous, so each checked
                    // register must have bits its settings decide.
                    ASSERT_NE(mask, 0u) << reg.toStdString();
                    const quint32 address = header.values.at(QLatin1Char('_') + reg);
                    quint32 word = 0;
                    if (d.byteRegisters) {
                        ASSERT_TRUE(bytes->count(address)) << reg.toStdString();
                        word = bytes->at(address);
                    } else {
                        ASSERT_TRUE(bytes->count(2 * address) && bytes->count(2 * address + 1))
                            << reg.toStdString();
                        // Hex addresses count bytes while these registers are word-addressed, so
                        // register 0x2000 is read from bytes 0x4000 (low) and 0x4001 (high).
                        word = bytes->at(2 * address) | (bytes->at(2 * address + 1) << 8);
                    }
                    // Only decided bits are compared, since bits no setting decides need not match
                    // the expected value.
                    EXPECT_EQ(word & mask, value & mask)
                        << reg.toStdString() << ": word " << std::hex << word << ", expected "
                        << value << " in bits " << mask;
                }
            }
        }
    }
}

} // namespace
