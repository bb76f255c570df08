/*
 * Turns each register of a device configuration into a configuration word. The address comes from
 * the gpasm table word that holds any of the register's directives, or otherwise from the header's
 * named addresses. Each field's mask is widened by that word's directive bits, and each option's
 * bits are clipped to its field with all its symbols gathered. A found table word also gives the
 * register's implemented-bit mask and its default, cut to the word's width.
 */
#include "devicewords.h"

#include "orvexerror.h"

namespace {

// Returns the first table word, in table order, that carries a directive named like any setting of
// the register, or null when none does, as with an empty table.
const GpasmTable::TableWord *tableWordOf(const ConfigRegister &reg,
                                         const QList<GpasmTable::TableWord> &table)
{
    for (const GpasmTable::TableWord &w : table) {
        for (const auto &directive : w.directives) {
            for (const ConfigSetting &s : reg.settings) {
                if (s.name == directive.first)
                    return &w;
            }
        }
    }
    return nullptr;
}

quint32 directiveMask(const GpasmTable::TableWord *word, const QString &setting)
{
    if (word) {
        for (const auto &directive : word->directives) {
            if (directive.first == setting)
                return directive.second;
        }
    }
    return 0;
}

// The header's config words are searched before its word table. The single-word fallback returns
// that word's address for any name.
std::optional<quint32> headerAddress(const DeviceHeader &header, const QString &name)
{
    for (const auto &word : header.configWords) {
        if (word.first == name)
            return word.second;
    }
    for (const auto &entry : header.wordTable) {
        if (entry.first == name)
            return entry.second;
    }
    // A device with one unnamed word names only its address.
    if (header.configWords.size() == 1)
        return header.configWords.first().second;
    return std::nullopt;
}

// The word width the header's own values show: 8, 12, 14 or 16 bits.
quint32 widthMask(quint32 bits)
{
    // Picks the narrowest of 8, 12 or 14 bits that holds every set bit, else 16 bits. For example,
    // 0x3F7F gives 0x3FFF, 0xC0FF gives 0xFFFF, and 0 gives 0xFF.
    for (const quint32 width : {0xFFu, 0xFFFu, 0x3FFFu})
        if ((bits & ~width) == 0)
            return width;
    return 0xFFFF;
}

} // namespace

ConfigWords deviceWords(const DeviceConfig &device, const DeviceHeader &header,
                        const QList<GpasmTable::TableWord> &table)
{
    QList<ConfigWord> words;
    for (const ConfigRegister &reg : device.registers) {
        const GpasmTable::TableWord *tableWord = tableWordOf(reg, table);
        ConfigWord word;
        word.name = reg.name;
        if (tableWord) {
            word.address = tableWord->address;
        } else if (const auto address = headerAddress(header, reg.name)) {
            word.address = *address;
        } else {
            throw OrvexError(QStringLiteral("no address for %1").arg(reg.name));
        }
        quint32 fields = 0;
        quint32 seen = 0;
        for (const ConfigSetting &s : reg.settings) {
            ConfigWordSetting setting{s.name, s.mask | directiveMask(tableWord, s.name), {}};
            // A field with one option: the bits its symbol clears.
            for (const ConfigOption &o : s.options) {
                // Only a field whose mask is still zero after adding the table bits gets one here:
                // the clear bits of the first option's symbol within its width. For example, bits
                // 0xFB give mask 0x04.
                if (setting.mask == 0)
                    setting.mask = ~o.bits & widthMask(o.bits);
            }
            for (const ConfigOption &o : s.options) {
                seen |= o.bits;
                QStringList symbols = o.symbols;
                for (const QString &symbol : {o.symbol, o.legacy}) {
                    if (!symbol.isEmpty() && !symbols.contains(symbol))
                        symbols.append(symbol);
                }
                // The symbol list keeps the header aliases first, then adds the current and legacy
                // spellings only when they are not already present.
                setting.options.append({o.value, o.bits & setting.mask, symbols, 0});
            }
            fields |= setting.mask;
            word.settings.append(setting);
        }
        if (tableWord) {
            word.mask = tableWord->mask | fields;
            // The table default is clipped to the width of every option bit seen plus the word
            // mask. Without a table word, the default is all ones in that width.
            word.defaultValue = tableWord->defaultValue & widthMask(seen | word.mask);
        } else {
            word.mask = fields;
            word.defaultValue = widthMask(seen | fields);
        }
        words.append(word);
    }
    return ConfigWords(words);
}
