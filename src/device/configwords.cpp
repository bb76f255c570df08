/*
 * Reads and writes a device's words file and converts between option choices and word values.
 * WordsParser reads the file line by line, attaching each SETTING and ILLEGAL to the last WORD and
 * each OPTION to the last SETTING, so entries must come in that order; every error throws with its
 * line number. text() writes the same format back, with numbers formatted by hex() so that parse
 * reads them again. encode and decode use each setting's mask to replace or read its field's bits.
 */
#include "configwords.h"

#include "filesystempath.h"
#include "orvexerror.h"
#include "textfile.h"

#include <QFileInfo>

namespace {

// Upper-case hex with a lower-case "0x" prefix, e.g. 255 gives "0xFF", the form number() accepts.
QString hex(quint32 value)
{
    return QLatin1String("0x") + QString::number(value, 16).toUpper();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strips one underscore only: "__CONFIG" becomes "_CONFIG".
QStringView withoutUnderscore(QStringView name)
{
    return name.startsWith(QLatin1Char('_')) ? name.sliced(1) : name;
}

class WordsParser {
public:
    QList<ConfigWord> run(QStringView text)
    {
        const QStringList lines = TextFile::splitLines(text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            m_line = static_cast<int>(i + 1);
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            // Fields are split on spaces only, so a tab inside a line does not separate fields.
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString &kind = fields.first();
            if (kind == QLatin1String("WORD"))
                word(fields);
            else if (kind == QLatin1String("SETTING"))
                setting(fields);
            else if (kind == QLatin1String("OPTION"))
                option(fields);
            else if (kind == QLatin1String("ILLEGAL"))
                illegal(line);
            else
                fail(QStringLiteral("unknown entry \"%1\"").arg(kind));
        }
        return m_words;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw OrvexError(
            QStringLiteral("Invalid configuration words file: line %1: %2").arg(m_line).arg(what));
    }

    // Accepts only "0x" followed by hex digits; a decimal, an upper-case "0X", a bare "0x" or a
    // value too large for 32 bits throws.
    quint32 number(const QString &text) const
    {
        bool ok = false;
        const quint32 value =
            text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(&ok, 16) : 0;
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a 0x number").arg(text));
        return value;
    }

    void word(const QStringList &f)
    {
        if (f.size() != 5)
            fail(QStringLiteral("WORD needs NAME ADDRESS MASK DEFAULT"));
        m_words.append({f[1], number(f[2]), number(f[3]), number(f[4]), {}, {}});
    }

    void setting(const QStringList &f)
    {
        if (m_words.isEmpty())
            fail(QStringLiteral("SETTING before any WORD"));
        if (f.size() != 3)
            fail(QStringLiteral("SETTING needs NAME MASK"));
        // The mask must be non-zero, within the word's implemented bits and disjoint from the
        // word's earlier settings; e.g. in a word of mask 0xFF, after 0x07, 0x18 is taken and 0x0C
        // throws.
        const quint32 mask = number(f[2]);
        if (mask == 0 || (mask & ~m_words.last().mask) != 0)
            fail(QStringLiteral("the mask of %1 is not within its word").arg(f[1]));
        for (const ConfigWordSetting &s : std::as_const(m_words.last().settings)) {
            if (s.mask & mask)
                fail(QStringLiteral("%1 overlaps %2").arg(f[1], s.name));
        }
        m_words.last().settings.append({f[1], mask, {}});
    }

    void option(const QStringList &f)
    {
        if (m_words.isEmpty() || m_words.last().settings.isEmpty())
            fail(QStringLiteral("OPTION before any SETTING"));
        if (f.size() < 3)
            fail(QStringLiteral("OPTION needs VALUE BITS [SYMBOL...]"));
        ConfigWordSetting &s = m_words.last().settings.last();
        // "BITS/CARE" when the option leaves some of the field's bits open.
        const qsizetype slash = f[2].indexOf(QLatin1Char('/'));
        const quint32 bits = number(slash < 0 ? f[2] : f[2].left(slash));
        const quint32 care = slash < 0 ? 0 : number(f[2].mid(slash + 1));
        if ((bits & ~s.mask) != 0)
            fail(QStringLiteral("%1 has bits outside its field").arg(f[1]));
        if ((care & ~s.mask) != 0 || (bits & ~(care ? care : s.mask)) != 0)
            fail(QStringLiteral("the care mask of %1 does not hold its bits").arg(f[1]));
        // A value of "-" is stored empty, an option named only by its symbols; every field after
        // BITS is a symbol.
        s.options.append({f[1] == QLatin1String("-") ? QString() : f[1], bits, f.mid(3), care});
    }

    // "ILLEGAL MASK VALUE TEXT": the text may hold blanks.
    void illegal(const QString &line)
    {
        if (m_words.isEmpty())
            fail(QStringLiteral("ILLEGAL before any WORD"));
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 3)
            fail(QStringLiteral("ILLEGAL needs MASK VALUE [TEXT]"));
        const quint32 mask = number(f[1]);
        const quint32 value = number(f[2]);
        if ((value & ~mask) != 0)
            fail(QStringLiteral("ILLEGAL value 0x%1 is outside its mask")
                     .arg(QString::number(value, 16).toUpper()));
        // The text is everything from the fourth field on, empty when there is none.
        m_words.last().illegal.append(
            {mask, value, line.section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty)});
    }

    QList<ConfigWord> m_words;
    int m_line = 0;
};

} // namespace

QString ConfigWords::filePath(const QString &mcuName)
{
    return QStringLiteral("PIC\\PIC") + mcuName + QStringLiteral(".words");
}

ConfigWords ConfigWords::load(const QString &mcuName, const QString &dataFolder)
{
    const QString path = filePath(mcuName);
    // A missing name or a missing file gives empty words rather than an error.
    if (mcuName.isEmpty() || !QFileInfo::exists(toFileSystemPath(path, dataFolder)))
        return {};
    return parse(TextFile::decode(TextFile::readBytes(path, dataFolder)));
}

ConfigWords ConfigWords::parse(QStringView text)
{
    return ConfigWords(WordsParser().run(text));
}

QString ConfigWords::text() const
{
    QString out;
    for (const ConfigWord &w : m_words) {
        out += QStringLiteral("WORD %1 %2 %3 %4\n")
                   .arg(w.name, hex(w.address), hex(w.mask), hex(w.defaultValue));
        for (const ConfigWordSetting &s : w.settings) {
            out += QStringLiteral("SETTING %1 %2\n").arg(s.name, hex(s.mask));
            for (const ConfigWordOption &o : s.options) {
                QString bits = hex(o.bits);
                // The care mask is written only when set, and an empty value as "-", matching what
                // option() parses.
                if (o.careMask != 0)
                    bits += QLatin1Char('/') + hex(o.careMask);
                out += QStringLiteral("OPTION %1 %2")
                           .arg(o.value.isEmpty() ? QStringLiteral("-") : o.value, bits);
                for (const QString &symbol : o.symbols)
                    out += QLatin1Char(' ') + symbol;
                out += QLatin1Char('\n');
            }
        }
        for (const IllegalBits &i : w.illegal)
            out += QStringLiteral("ILLEGAL %1 %2 %3\n").arg(hex(i.mask), hex(i.value), i.text);
    }
    return out;
}

const ConfigWordOption &ConfigWords::option(const ConfigChoice &c) const
{
    // The choice must index an existing word, setting and option.
    return m_words[c.word].settings[c.setting].options[c.option];
}

QList<quint32> ConfigWords::encode(const QList<ConfigChoice> &choices) const
{
    QList<quint32> values;
    for (const ConfigWord &w : m_words)
        values.append(w.defaultValue);
    for (const ConfigChoice &c : choices) {
        // The field's bits are cleared and the option's set, so a later choice for the same field
        // overrides an earlier one; e.g. default 0xFF, mask 0x07, bits 0x02 give 0xFA. The care
        // mask plays no part here.
        const quint32 mask = m_words[c.word].settings[c.setting].mask;
        values[c.word] = (values[c.word] & ~mask) | (option(c).bits & mask);
    }
    return values;
}

DecodedWord ConfigWords::decode(int word, quint32 value) const
{
    DecodedWord decoded;
    const QList<ConfigWordSetting> &settings = m_words[word].settings;
    for (int s = 0; s < settings.size(); ++s) {
        const quint32 field = value & settings[s].mask;
        const int found = optionOf(word, s, value);
        // A field without an option is reported only when it differs from the chip default; e.g.
        // default 0xFF, mask 0x07, value 0xFD: field 0x05 against 0x07, so it is unknown.
        if (found >= 0)
            decoded.choices.append({word, s, found});
        else if (field != (m_words[word].defaultValue & settings[s].mask))
            decoded.unknown.append({word, s, settings[s].name, field});
    }
    return decoded;
}

int ConfigWords::optionOf(int word, int setting, quint32 value) const
{
    const ConfigWordSetting &s = m_words[word].settings[setting];
    const quint32 field = value & s.mask;
    // Exact bits are tried on every option before any care mask, so an exact option wins over an
    // earlier one whose care mask also fits. E.g. mask 0x3, options A bits 0 care 0x2 and B bits
    // 1: field 01 gives B, 00 gives A, 10 gives -1.
    for (int o = 0; o < s.options.size(); ++o) {
        if (s.options[o].bits == field)
            return o;
    }
    for (int o = 0; o < s.options.size(); ++o) {
        const quint32 care = s.options[o].careMask;
        if (care != 0 && (field & care) == s.options[o].bits)
            return o;
    }
    return -1;
}

int ConfigWords::wordIndex(QStringView name) const
{
    for (int w = 0; w < m_words.size(); ++w) {
        if (sameName(withoutUnderscore(m_words[w].name), withoutUnderscore(name)))
            return w;
    }
    return -1;
}

std::optional<ConfigChoice> ConfigWords::findOption(QStringView setting, QStringView value) const
{
    // Every word is searched, so the first setting of that name in word order answers; options
    // without a value name never match.
    for (int w = 0; w < m_words.size(); ++w) {
        const QList<ConfigWordSetting> &settings = m_words[w].settings;
        for (int s = 0; s < settings.size(); ++s) {
            if (!sameName(settings[s].name, setting))
                continue;
            for (int o = 0; o < settings[s].options.size(); ++o) {
                if (!settings[s].options[o].value.isEmpty() &&
                    sameName(settings[s].options[o].value, value))
                    return ConfigChoice{w, s, o};
            }
        }
    }
    return std::nullopt;
}

std::optional<ConfigChoice> ConfigWords::findSymbol(QStringView symbol) const
{
    for (int w = 0; w < m_words.size(); ++w) {
        const QList<ConfigWordSetting> &settings = m_words[w].settings;
        for (int s = 0; s < settings.size(); ++s) {
            for (int o = 0; o < settings[s].options.size(); ++o) {
                // The first option in word, setting and option order that lists the symbol is
                // returned.
                for (const QString &known : settings[s].options[o].symbols) {
                    if (sameName(known, symbol))
                        return ConfigChoice{w, s, o};
                }
            }
        }
    }
    return std::nullopt;
}

int ConfigWords::erasedOption(int word, int setting) const
{
    const ConfigWordSetting &s = m_words[word].settings[setting];
    for (int o = 0; o < s.options.size(); ++o) {
        // Only exact bits are compared, so an option that covers all ones only through its care
        // mask is not found; e.g. mask 0x0C needs bits 0x0C.
        if (s.options[o].bits == s.mask)
            return o;
    }
    return -1;
}
