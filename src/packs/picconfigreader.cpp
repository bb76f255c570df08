/*
 * Turns one device file of a pack into a PackDevice: its configuration words, their fields, and
 * the options of each field. ConfigPartParser streams the XML once. run finds the ConfigFuseSector
 * elements under their shared parent, readSector gives each DCRDef word its address, and readWord
 * reads the first mode's fields and the word's illegal combinations. readField and readOption
 * check positions and masks into WordDraft and FieldDraft. finish converts the drafts into the
 * register tree and the ConfigWords table and marks each field's default option. Any inconsistency
 * throws OrvexError with file, line and column.
 */
#include "picconfigreader.h"

#include "orvexerror.h"
#include "packnumber.h"
#include "packsource.h"

#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>

namespace {

const QString EdcNamespace = QStringLiteral("http://crownking/edc");

// What a field holds while its word is read; its options are final once it ends.
struct FieldDraft {
    ConfigSetting setting;    // option bits in word position, option symbols: the aliases
    QList<quint32> careMasks; // per option, in word position; 0 when the whole field counts
    QSet<QString> names;      // the options' names in upper case
};

struct WordDraft {
    ConfigWord word;
    QList<FieldDraft> fields; // the visible ones, in bit order of the file
};

// A name that a CONFIG directive and the words file can carry as one token.
bool isPlainName(QStringView name)
{
    // Only letters, digits and '_' are allowed, and empty is refused: "FOSC" passes, "FOSC-1" does
    // not.
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Descriptions become one tree line.
QString oneLine(QStringView text)
{
    // simplified() collapses every run of whitespace, newlines included, to one space and trims
    // both ends.
    return text.toString().simplified();
}

class ConfigPartParser {
public:
    ConfigPartParser(QIODevice &file, const QString &displayPath)
        : m_file(file), m_xml(&file), m_path(displayPath)
    {
    }

    std::optional<PackDevice> run(const QString &deviceName)
    {
        // Consumes the root start element, so the next attribute() lookups see the root's
        // attributes.
        if (!m_xml.readNextStartElement())
            failXml(QStringLiteral("no root element"));
        // A root with an acname gives no device, and that is not treated as an error.
        if (!attribute(u"acname").isEmpty())
            return std::nullopt;
        // Depth of open elements; the sectors' parent ends the configuration part.
        int depth = 1;
        // depth counts open elements other than sectors, starting with the root at 1; readSector
        // consumes each sector whole. The depth at the first sector is its parent's, and that
        // parent's end element stops the loop, so the rest of the file is not parsed.
        int parentDepth = -1;
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (m_xml.name() == u"ConfigFuseSector") {
                    if (parentDepth < 0)
                        parentDepth = depth;
                    readSector();
                } else {
                    ++depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == parentDepth)
                    break;
                --depth;
            }
        }
        // Covers malformed XML and a stream that ended early.
        if (m_xml.hasError())
            failXml(m_xml.errorString());
        if (parentDepth < 0)
            fail(QStringLiteral("no configuration part (no ConfigFuseSector element)"));
        return finish(deviceName);
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw OrvexError(QStringLiteral("%1:%2:%3: %4")
                             .arg(m_path)
                             .arg(m_xml.lineNumber())
                             .arg(m_xml.columnNumber())
                             .arg(what));
    }

    // The parser's error where it has one, with the reason a damaged stream gave for ending.
    [[noreturn]] void failXml(const QString &what) const
    {
        // When the stream stopped on damaged data, its own reason is reported instead of the
        // parser's, which would only see a truncated document.
        const QString streamError = m_file.property(PackStreamErrorProperty).toString();
        if (!streamError.isEmpty())
            fail(QStringLiteral("damaged data: %1").arg(streamError));
        fail(m_xml.hasError() ? m_xml.errorString() : what);
    }

    // The element's attribute `name` in the device-file namespace; a null view when it has none.
    QStringView attribute(QStringView name) const
    {
        // attributes() copies the list: once per element, not once per lookup.
        if (m_attributesOffset != m_xml.characterOffset()) {
            m_attributes = m_xml.attributes();
            // The offset changes whenever the reader moves to another token, so it identifies the
            // current element; the initial -1 forces the first load.
            m_attributesOffset = m_xml.characterOffset();
        }
        for (const QXmlStreamAttribute &a : std::as_const(m_attributes)) {
            // Attributes match only in the device-file namespace; same-named attributes in another
            // namespace are ignored.
            if (a.name() == name && a.namespaceUri() == EdcNamespace)
                return a.value();
        }
        // A null view lets hasAttribute tell a missing attribute from an empty one.
        return {};
    }

    bool hasAttribute(QStringView name) const { return !attribute(name).isNull(); }

    qint64 number(QStringView name) const
    {
        const QStringView text = attribute(name);
        // A missing attribute is a null view, which parse refuses, so an absent required number
        // fails here too.
        const std::optional<qint64> value = PackNumber::parse(text);
        if (!value)
            fail(QStringLiteral("%1 \"%2\" is not a number").arg(name, text));
        return *value;
    }

    quint32 unsignedNumber(QStringView name, quint64 limit) const
    {
        const qint64 value = number(name);
        // Negative values fail here, before the cast; for a width the limit is 32, so 33 is out of
        // range.
        if (value < 0 || quint64(value) > limit)
            fail(QStringLiteral("%1 %2 is out of range").arg(name).arg(value));
        return quint32(value);
    }

    QString requiredName(QStringView what) const
    {
        const QString name = attribute(u"cname").toString();
        if (!isPlainName(name))
            fail(QStringLiteral("%1 without a usable name (cname \"%2\")").arg(what, name));
        return name;
    }

    // Any of the three hiding attributes, read by its value.
    bool isHidden() const
    {
        // Each key is compared with "true" ignoring case; any other value, or a missing attribute,
        // counts as shown.
        for (const QStringView key : {u"ishidden", u"isidehidden", u"islanghidden"}) {
            if (attribute(key).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // "(field & M) == V", or "(reg & M) == V" for a word's illegal combinations.
    std::pair<quint32, quint32> condition(QStringView subject) const
    {
        const QStringView text = attribute(u"when");
        const auto parsed = PackNumber::parseCondition(text, subject);
        if (!parsed)
            fail(QStringLiteral("condition \"%1\" is not of the form (%2 & MASK) == VALUE")
                     .arg(text, subject));
        return *parsed;
    }

    void readSector()
    {
        // The sector's beginaddr, or 0. Each DCRDef takes the running address unless it carries
        // its own _addr, and the next word follows at one more.
        qint64 address = hasAttribute(u"beginaddr") ? number(u"beginaddr") : 0;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"DCRDef") {
                if (hasAttribute(u"_addr"))
                    address = number(u"_addr");
                // With beginaddr 0x300000, three words without _addr get 0x300000, 0x300001 and
                // 0x300002.
                if (address < 0 || address > 0xFFFFFFFF)
                    fail(QStringLiteral("word address %1 is out of range").arg(address));
                readWord(quint32(address));
                ++address;
            } else if (m_xml.name() == u"AdjustPoint") {
                // An AdjustPoint moves the address by its offset, counted from its own _addr when
                // it has one, without producing a word.
                if (hasAttribute(u"_addr"))
                    address = number(u"_addr");
                address += number(u"offset");
                m_xml.skipCurrentElement();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readWord(quint32 address)
    {
        WordDraft draft;
        ConfigWord &word = draft.word;
        word.name = requiredName(u"configuration word");
        word.address = address;
        // Kept in the parser because this word's fields are checked against it in readField.
        m_width = int(unsignedNumber(u"nzwidth", 32));
        if (m_width == 0)
            fail(QStringLiteral("word %1 has no width").arg(word.name));
        // A shift by 32 would be undefined, hence the special case; width 14 gives 0x3FFF.
        m_widthMask = m_width == 32 ? 0xFFFFFFFFu : (1u << m_width) - 1;
        // Implemented bits clipped to the width, or every width bit when there is no impl; finish
        // later adds each field's bits.
        word.mask =
            hasAttribute(u"impl") ? unsignedNumber(u"impl", 0xFFFFFFFF) & m_widthMask : m_widthMask;
        const QStringView defaultKey = hasAttribute(u"default")          ? u"default"
                                       : hasAttribute(u"factorydefault") ? u"factorydefault"
                                                                         : QStringView();
        // The default attribute, else factorydefault, else all width bits, clipped to the width in
        // every case.
        word.defaultValue = defaultKey.isEmpty()
                                ? m_widthMask
                                : unsignedNumber(defaultKey, 0xFFFFFFFF) & m_widthMask;
        // Word names must be unique, ignoring case, across the whole file.
        for (const WordDraft &earlier : std::as_const(m_words)) {
            if (earlier.word.name.compare(word.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("a second word named %1").arg(word.name));
        }

        bool modeRead = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"DCRModeList") {
                while (m_xml.readNextStartElement()) {
                    // The first mode is the one the data sheet describes.
                    if (m_xml.name() == u"DCRMode" && !modeRead) {
                        readMode(draft);
                        modeRead = true;
                    } else {
                        m_xml.skipCurrentElement();
                    }
                }
            } else if (m_xml.name() == u"Illegal") {
                // Value bits outside the mask could never match: mask 0x3 with value 0x4 fails.
                const auto [mask, value] = condition(u"reg");
                if ((value & ~mask) != 0)
                    fail(
                        QStringLiteral("illegal combination of %1: value 0x%2 is outside its "
                                       "mask 0x%3")
                            .arg(word.name, QString::number(value, 16), QString::number(mask, 16)));
                word.illegal.append({mask, value, oneLine(attribute(u"desc"))});
                m_xml.skipCurrentElement();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        m_words.append(std::move(draft));
    }

    void readMode(WordDraft &draft)
    {
        // The running bit position within the word, starting at 0. Every field, hidden or not,
        // advances it by its width, and AdjustPoints shift it by up to 64 either way.
        int bit = 0;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"DCRFieldDef") {
                readField(draft, bit);
            } else if (m_xml.name() == u"AdjustPoint") {
                const qint64 offset = number(u"offset");
                if (offset < -64 || offset > 64)
                    fail(QStringLiteral("adjust point offset %1 is out of range").arg(offset));
                bit += int(offset);
                m_xml.skipCurrentElement();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readField(WordDraft &draft, int &bit)
    {
        // Width and mask are read before the hidden check, because even a hidden field must
        // advance the bit position.
        const bool hidden = isHidden();
        FieldDraft field;
        ConfigSetting &setting = field.setting;
        setting.name = attribute(u"cname").toString();
        setting.description = oneLine(attribute(u"desc"));
        const quint32 width = unsignedNumber(u"nzwidth", 32);
        const quint32 mask = unsignedNumber(u"mask", 0xFFFFFFFF);
        const int position = bit;
        bit += int(width);
        if (hidden) {
            m_xml.skipCurrentElement();
            return;
        }
        if (!isPlainName(setting.name))
            fail(QStringLiteral("field without a usable name (cname \"%1\")").arg(setting.name));
        // The mask must be nonzero and fit the width: width 3 allows masks up to 0x7, and 0x8
        // fails.
        if (width == 0 || mask == 0 || (width < 32 && mask >> width != 0))
            fail(QStringLiteral("field %1: mask 0x%2 does not fit its width %3")
                     .arg(setting.name, QString::number(mask, 16))
                     .arg(width));
        // At bit 12, width 4 fits a 16-bit word; at bit 14 it does not.
        if (position < 0 || position + int(width) > m_width)
            fail(QStringLiteral("field %1 lies outside its %2-bit word (bit %3, width %4)")
                     .arg(setting.name)
                     .arg(m_width)
                     .arg(position)
                     .arg(width));
        // The mask moves to word position: 0x7 at bit 4 becomes 0x70.
        setting.mask = mask << position;

        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"DCRFieldSemantic")
                readOption(field, mask, position);
            else
                m_xml.skipCurrentElement();
        }
        // A field with no recorded options is dropped before the name and overlap checks, so it
        // conflicts with nothing.
        if (setting.options.isEmpty())
            return;
        // Settings are found by name across the device, and a word's fields must not share bits.
        const auto checkName = [&](const FieldDraft &other) {
            if (other.setting.name.compare(setting.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("a second field named %1").arg(setting.name));
        };
        // Names are checked against the fields of every earlier word, not only this one.
        for (const WordDraft &word : std::as_const(m_words)) {
            for (const FieldDraft &other : word.fields)
                checkName(other);
        }
        for (const FieldDraft &other : std::as_const(draft.fields)) {
            checkName(other);
            // Overlap is checked only within this word, using masks in word position.
            if (other.setting.mask & setting.mask)
                fail(QStringLiteral("field %1 overlaps field %2")
                         .arg(setting.name, other.setting.name));
        }
        draft.fields.append(std::move(field));
    }

    void readOption(FieldDraft &field, quint32 fieldMask, int position)
    {
        const QString name = attribute(u"cname").toString();
        // Unnamed or hidden options are still read to the end of their element, but they are not
        // recorded.
        const bool skipped = name.isEmpty() || isHidden();
        ConfigOption option;
        quint32 careMask = 0;
        if (!skipped) {
            if (!isPlainName(name))
                fail(QStringLiteral("option of %1 without a usable name (cname \"%2\")")
                         .arg(field.setting.name, name));
            const auto [care, value] = condition(u"field");
            // The care bits must lie inside the field mask, and the value inside the care bits.
            // With field mask 0x3, "(field & 0x3) == 0x2" passes and "(field & 0x4) == 0x4" fails.
            if ((care & ~fieldMask) != 0 || (value & ~care) != 0)
                fail(QStringLiteral("option %1 of %2: condition mask 0x%3 and value 0x%4 do not "
                                    "fit the field's mask 0x%5")
                         .arg(name, field.setting.name, QString::number(care, 16),
                              QString::number(value, 16), QString::number(fieldMask, 16)));
            option.value = name;
            option.description = oneLine(attribute(u"desc"));
            option.bits = value << position;
            // A condition on the whole field stores 0; a partial one keeps its care bits in word
            // position, so care 0x1 at bit 4 gives 0x10.
            careMask = care == fieldMask ? 0 : care << position;
        }
        QStringList aliases;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"AliasList") {
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == u"LegacyAlias") {
                        const QString alias = attribute(u"cname").toString();
                        // Unusable names and exact repeats are dropped; the rest keep their order.
                        if (isPlainName(alias) && !aliases.contains(alias))
                            aliases.append(alias);
                    }
                    // Each alias element is skipped whole after its attribute is read, children
                    // included.
                    m_xml.skipCurrentElement();
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (skipped)
            return;
        // Fields with hundreds of options (CRC polynomials) make a linear search per option slow.
        const QString key = name.toUpper();
        // A later option with the same name, ignoring case, is dropped silently and the first one
        // stays.
        if (field.names.contains(key))
            return;
        field.names.insert(key);
        option.symbols = aliases;
        field.setting.options.append(std::move(option));
        // Appended together with the option, so careMasks stays index-aligned with options.
        field.careMasks.append(careMask);
    }

    PackDevice finish(const QString &deviceName)
    {
        PackDevice device;
        device.config.name = deviceName;
        QList<ConfigWord> words;
        for (WordDraft &draft : m_words) {
            ConfigWord &word = draft.word;
            ConfigRegister reg{word.name, {}};
            for (FieldDraft &field : draft.fields) {
                // Each field feeds two views: this setting, with bits and care masks, goes into
                // the word table, and the ConfigSetting is moved into the register tree.
                ConfigWordSetting wordSetting{field.setting.name, field.setting.mask, {}};
                wordSetting.options.reserve(field.setting.options.size());
                for (qsizetype o = 0; o < field.setting.options.size(); ++o) {
                    const ConfigOption &option = field.setting.options[o];
                    wordSetting.options.append(
                        {option.value, option.bits, option.symbols, field.careMasks[o]});
                }
                // The word mask gains every field's bits, even bits that impl left out.
                word.mask |= field.setting.mask;
                word.settings.append(std::move(wordSetting));
                reg.settings.append(std::move(field.setting));
            }
            words.append(std::move(word));
            // Words without visible fields stay in the word table but get no register, so
            // registers can be fewer than words.
            if (!reg.settings.isEmpty())
                device.config.registers.append(std::move(reg));
        }
        device.words = ConfigWords(words);
        // The chip default: the option the word's default value holds in the field.
        int registerIndex = 0;
        for (int w = 0; w < device.words.words().size(); ++w) {
            const ConfigWord &word = device.words.words()[w];
            if (word.settings.isEmpty())
                continue;
            ConfigRegister &reg = device.config.registers[registerIndex++];
            for (int s = 0; s < word.settings.size(); ++s) {
                // Only a non-negative result marks a default, so a default value that matches no
                // option leaves the field without one.
                const int o = device.words.optionOf(w, s, word.defaultValue);
                if (o >= 0)
                    reg.settings[s].options[o].isDefault = true;
            }
        }
        return device;
    }

    QIODevice &m_file;
    QXmlStreamReader m_xml;
    // Mutable because the const attribute lookups refresh this cache.
    mutable QXmlStreamAttributes m_attributes;
    mutable qint64 m_attributesOffset = -1;
    QString m_path;
    QList<WordDraft> m_words;
    // Set by readWord before its fields are read, and used by them.
    int m_width = 0;
    quint32 m_widthMask = 0;
};

} // namespace

PicConfigReader::PicConfigReader(QIODevice &file, QString displayPath)
    : m_file(file), m_displayPath(std::move(displayPath))
{
}

std::optional<PackDevice> PicConfigReader::read(const QString &deviceName)
{
    // A fresh parser is built for each call, so no drafts carry over between reads.
    return ConfigPartParser(m_file, m_displayPath).run(deviceName);
}
