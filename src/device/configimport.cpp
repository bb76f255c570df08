/*
 * Matches configuration text read from a source file, and the configuration words in an Intel HEX
 * image, against a device's option tree, producing the chosen options plus a line-sorted list of
 * items that matched nothing. A Matcher indexes the tree once; matchConfigText then feeds it
 * new-style items one at a time and groups consecutive old-style __CONFIG items that share a
 * register line into one directive. Directives are ANDed into a word value and decoded through
 * ConfigWords, and fields a symbols-only directive leaves unnamed are settled last, after all
 * other text had its chance to name them. A setting keeps the first option chosen for it.
 */
#include "configimport.h"

#include "configsession.h"
#include "configtreefile.h"
#include "configwordlink.h"
#include "filesystempath.h"
#include "treenode.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <span>

namespace {

// Names and values compare ignoring case and blanks.
QString folded(QStringView text)
{
    // All whitespace is dropped, not just the ends, so "Fosc = hs" and "FOSC=HS" fold alike.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

// Tree levels are read as 1 register, 2 setting, 3 option; only options with children are indexed.
struct DeviceIndex {
    QSet<QString> registers;
    // A list, because settings under different registers can fold to the same name.
    QHash<QString, QList<const TreeNode *>> settings; // by folded name
    QHash<QString, TreeNode *> assignments;           // folded "config" attribute, first option
    QSet<QString> assignedNames;                      // folded NAME of every "config" attribute
    QHash<QString, TreeNode *> symbols; // folded "__config" and "legacy", first option

    explicit DeviceIndex(const Tree &tree)
    {
        tree.forEach([this](TreeNode *node) {
            switch (node->level()) {
            case 1:
                registers.insert(folded(node->text));
                break;
            case 2:
                settings[folded(node->text)].append(node);
                break;
            case 3:
                if (node->hasChildren())
                    addOption(node);
                break;
            default:
                break;
            }
            return true;
        });
    }

    void addOption(TreeNode *option)
    {
        const QString config = folded(FindAttribute(option, QStringLiteral("config")));
        if (!config.isEmpty()) {
            // When several options carry the same config attribute, the first one visited keeps
            // it.
            if (!assignments.contains(config))
                assignments.insert(config, option);
            // Only the NAME part before '=' is kept, which lets matchAssignment tell an unknown
            // setting from an unknown value even when the setting node is named differently.
            assignedNames.insert(config.section(QLatin1Char('='), 0, 0));
        }
        // Both attribute keys feed one symbol map, and the first option holding a symbol keeps it.
        for (const QString &key : {QStringLiteral("__config"), QStringLiteral("legacy")}) {
            const QString symbol = folded(FindAttribute(option, key));
            if (!symbol.isEmpty() && !symbols.contains(symbol))
                symbols.insert(symbol, option);
        }
    }
};

TreeNode *registerOf(const TreeNode *option)
{
    return option->parent()->parent();
}

class Matcher {
public:
    Matcher(const Tree &tree, const ConfigWords &words)
        : m_tree(tree), m_words(words), m_index(tree)
    {
    }

    ConfigTextMatch result;

    // A new-style assignment or #pragma config item.
    void match(const ConfigTextValue &v)
    {
        // A number is tried as a field or word value only when the device has words and no option
        // spells NAME=VALUE literally; if matchNumber finds no setting or word of that name,
        // assignment matching runs and reports it.
        if (v.isNumber && !m_words.isEmpty() && !findAssignment(v) && matchNumber(v))
            return;
        if (TreeNode *option = matchAssignment(v))
            take(v, option);
    }

    // The items of one __CONFIG directive. The assembler ANDs them into one word; each field of
    // that word is decoded, and the fields no symbol names take what the AND leaves there.
    void matchDirective(std::span<const ConfigTextValue> items)
    {
        const ConfigTextValue &head = items.front();
        // A directive counts as addressed when its first item carries a register name or an
        // address.
        const bool addressed = !head.registerName.isEmpty() || head.hasRegisterAddress;
        int word = addressed ? addressedWord(head) : -1;
        QList<NamedSymbol> symbols;
        QList<const ConfigTextValue *> numbers;
        for (const ConfigTextValue &v : items) {
            if (v.isNumber) {
                numbers.append(&v);
            } else if (TreeNode *option = matchSymbol(v)) {
                symbols.append({&v, option, wordChoice(m_words, option)});
            }
        }
        // Without an address the word is that of the first symbol mapped to a word, or word 0 when
        // none is.
        if (!addressed && !m_words.isEmpty()) {
            // Symbols tell their word; a bare number goes to the first word, as the assembler
            // places it.
            word = 0;
            for (const NamedSymbol &s : std::as_const(symbols)) {
                if (s.choice) {
                    word = s.choice->word;
                    break;
                }
            }
        }
        // No word to decode: symbols are taken one by one, and bare numbers are reported only when
        // the device has no words at all.
        if (word < 0) {
            for (const NamedSymbol &s : std::as_const(symbols))
                take(*s.v, s.option);
            if (m_words.isEmpty()) {
                for (const ConfigTextValue *n : std::as_const(numbers))
                    unmatched(*n, ConfigTextProblem::RawNumber,
                              QStringLiteral("a number where a symbol was expected"));
            }
            return;
        }

        const ConfigWord &w = m_words.words()[word];
        // Starting from all ones, each number ANDs in whole, while each symbol contributes its
        // option bits with every bit outside its field set; for mask 0x0C and option bits 0x04 it
        // ANDs 0xFFFFFFF7, clearing only bit 3.
        quint32 value = ~0u;
        for (const ConfigTextValue *n : std::as_const(numbers))
            value &= n->number;
        for (const NamedSymbol &s : std::as_const(symbols)) {
            if (s.choice && s.choice->word == word)
                value &= m_words.option(*s.choice).bits | ~w.settings[s.choice->setting].mask;
        }
        const DecodedWord decoded = m_words.decode(word, value);
        QSet<int> named;
        for (const NamedSymbol &s : std::as_const(symbols)) {
            // Symbols of another word, or mapped to no word, are taken directly and do not join
            // the decoded value.
            if (!s.choice || s.choice->word != word) {
                take(*s.v, s.option);
                continue;
            }
            named.insert(s.choice->setting);
            const ConfigWordSetting &setting = w.settings[s.choice->setting];
            const quint32 field = value & setting.mask;
            // After the full AND, a number may have cleared bits in a named symbol's field; the
            // symbol is then reported instead of taken.
            if (field != m_words.option(*s.choice).bits) {
                unmatched(
                    *s.v, ConfigTextProblem::UnknownValue,
                    QStringLiteral("ANDed with the rest of the word, \"%1\" leaves %2 at 0x%3")
                        .arg(s.v->value, setting.name, hexNumber(field)));
                continue;
            }
            take(*s.v, s.option);
        }
        // Only the first number is credited with the decoded fields that no symbol names.
        const ConfigTextValue *number = numbers.isEmpty() ? nullptr : numbers.first();
        for (const ConfigChoice &c : decoded.choices) {
            if (named.contains(c.setting))
                continue;
            TreeNode *option = treeOption(m_tree, m_words, c);
            if (!option)
                continue;
            if (number) {
                take(*number, option);
            } else {
                const ConfigWordOption &o = m_words.option(c);
                // Without a number the field is deferred, labelled by the option's first symbol
                // or, lacking one, its value.
                m_unnamed.append({head.registerLine,
                                  o.symbols.isEmpty() ? o.value : o.symbols.first(), option, c.word,
                                  c.setting, 0});
            }
        }
        for (const UnknownFieldValue &u : decoded.unknown) {
            if (named.contains(u.setting))
                continue;
            // An unknown field value is reported against the number, or deferred with the word
            // name as its text and no option.
            if (number)
                unmatched(*number, ConfigTextProblem::UnknownValue, unknownFieldReason(u));
            else
                m_unnamed.append({head.registerLine, w.name, nullptr, u.word, u.setting, u.value});
        }
    }

    void unmatched(const ConfigTextValue &v, ConfigTextProblem problem, const QString &reason)
    {
        result.unmatched.append({v.line, v.text, problem, reason});
    }

    // Fields a symbols-only directive leaves unnamed take the erased bits, unless other text
    // names them.
    void implyUnnamedFields()
    {
        // done keeps a field from being handled twice when several directives leave it unnamed;
        // the first deferred entry wins.
        QSet<std::pair<int, int>> done;
        for (const UnnamedField &f : std::as_const(m_unnamed)) {
            // A field already chosen by any taken choice, whichever text chose it, is not implied.
            if (done.contains({f.word, f.setting}) || settingTaken(f.word, f.setting))
                continue;
            done.insert({f.word, f.setting});
            if (!f.option) {
                result.unmatched.append(
                    {f.line, f.text, ConfigTextProblem::UnknownValue,
                     unknownFieldReason({f.word, f.setting,
                                         m_words.words()[f.word].settings[f.setting].name,
                                         f.value})});
            } else if (!m_taken.contains(f.option->parent())) {
                result.implied.append({f.line, f.text, f.option});
            }
        }
    }

private:
    bool settingTaken(int word, int setting) const
    {
        // Each taken choice is mapped back to its word and setting, so this scans every taken
        // setting per call.
        for (auto it = m_taken.cbegin(); it != m_taken.cend(); ++it) {
            const auto c = wordChoice(m_words, result.choices[it.value()].option);
            if (c && c->word == word && c->setting == setting)
                return true;
        }
        return false;
    }

    struct NamedSymbol {
        const ConfigTextValue *v = nullptr;
        TreeNode *option = nullptr;
        std::optional<ConfigChoice> choice;
    };

    // A field a symbols-only directive does not name; without an option it holds `value`.
    struct UnnamedField {
        int line = 0;
        QString text;
        TreeNode *option = nullptr;
        int word = -1;
        int setting = -1;
        quint32 value = 0;
    };

    static QString hexNumber(quint32 n) { return QString::number(n, 16).toUpper(); }

    static QString unknownFieldReason(const UnknownFieldValue &u)
    {
        return QStringLiteral("the text leaves %1 at 0x%2, which no option has")
            .arg(u.settingName, hexNumber(u.value));
    }

    void take(const ConfigTextValue &v, TreeNode *option)
    {
        // Choices are keyed by setting node: the first option wins, a repeat of the same option is
        // silently accepted, and a different option is reported with the first one's text and
        // line.
        const TreeNode *setting = option->parent();
        const auto taken = m_taken.constFind(setting);
        if (taken == m_taken.constEnd()) {
            m_taken.insert(setting, result.choices.size());
            result.choices.append({v.line, v.text, option});
            return;
        }
        const MatchedChoice &first = result.choices[*taken];
        if (first.option != option)
            unmatched(v, ConfigTextProblem::SecondValue,
                      QStringLiteral("\"%1\" already took %2 on line %3")
                          .arg(setting->text, first.text)
                          .arg(first.line));
    }

    // The word a directive names by its register or address; -1, reported, when the device
    // has none such, or when there are no words to look in.
    int addressedWord(const ConfigTextValue &head)
    {
        // A register line already in the set yields -1 without a second report.
        if (head.hasRegisterAddress) {
            if (m_reportedRegisterLines.contains(head.registerLine))
                return -1;
            m_reportedRegisterLines.insert(head.registerLine);
            const QString address = QLatin1String("0x") + hexNumber(head.registerAddress);
            if (m_words.isEmpty()) {
                result.unmatched.append(
                    {head.registerLine, address, ConfigTextProblem::RawNumber,
                     QStringLiteral("a number where a register name was expected")});
                return -1;
            }
            for (int w = 0; w < m_words.words().size(); ++w) {
                if (m_words.words()[w].address == head.registerAddress)
                    return w;
            }
            result.unmatched.append(
                {head.registerLine, address, ConfigTextProblem::UnknownRegister,
                 QStringLiteral("the device has no configuration word at %1").arg(address)});
            return -1;
        }
        // A register name with no words to look in yields -1 with no report.
        if (m_words.isEmpty())
            return -1;
        const int w = m_words.wordIndex(head.registerName);
        // An unknown register name is reported once per line and w stays -1.
        if (w < 0 && !m_reportedRegisterLines.contains(head.registerLine)) {
            m_reportedRegisterLines.insert(head.registerLine);
            result.unmatched.append(
                {head.registerLine, head.registerName, ConfigTextProblem::UnknownRegister,
                 QStringLiteral("the device has no register \"%1\"").arg(head.registerName)});
        }
        return w;
    }

    // "#pragma config NAME = number": NAME is a setting (the number is its field's value) or a
    // whole word; CONFIG NAME = number: a whole word. False when NAME is neither.
    bool matchNumber(const ConfigTextValue &v)
    {
        // CONFIG NAME = number items set wordOnly and skip the per-setting search.
        for (int w = 0; w < m_words.words().size() && !v.wordOnly; ++w) {
            const QList<ConfigWordSetting> &settings = m_words.words()[w].settings;
            for (int s = 0; s < settings.size(); ++s) {
                if (settings[s].name.compare(v.name.trimmed(), Qt::CaseInsensitive) != 0 ||
                    settings[s].mask == 0)
                    continue;
                // The number is shifted to the field's lowest mask bit: mask 0x30 and number 2
                // give 0x20, while number 4 gives 0x40, which falls outside the mask and is
                // reported as no such value. The 64-bit shift keeps high bits for that check.
                const quint64 bits = quint64(v.number) << std::countr_zero(settings[s].mask);
                const int o = (bits & ~quint64(settings[s].mask)) != 0
                                  ? -1
                                  : m_words.optionOf(w, s, quint32(bits));
                if (o >= 0) {
                    if (TreeNode *option = treeOption(m_tree, m_words, {w, s, o})) {
                        take(v, option);
                        return true;
                    }
                }
                // The first setting of that name in word order settles the item, matched or not.
                unmatched(v, ConfigTextProblem::UnknownValue,
                          QStringLiteral("setting \"%1\" has no value %2").arg(v.name, v.value));
                return true;
            }
        }
        // Only a name that no setting carries is tried as a whole word, decoded field by field.
        const int word = m_words.wordIndex(v.name.trimmed());
        if (word < 0)
            return false;
        const DecodedWord decoded = m_words.decode(word, v.number);
        for (const ConfigChoice &c : decoded.choices) {
            if (TreeNode *option = treeOption(m_tree, m_words, c))
                take(v, option);
        }
        for (const UnknownFieldValue &u : decoded.unknown)
            unmatched(v, ConfigTextProblem::UnknownValue, unknownFieldReason(u));
        return true;
    }

    TreeNode *findAssignment(const ConfigTextValue &v) const
    {
        const QString name = folded(v.name);
        const QString assignment = name + QLatin1Char('=') + folded(v.value);
        // Settings are narrowed by folded name, so an assignment is matched only within settings
        // of that name.
        const QList<const TreeNode *> settings = m_index.settings.value(name);
        for (const TreeNode *setting : settings) {
            for (int i = 0; i < setting->childCount(); ++i) {
                TreeNode *option = setting->child(i);
                if (option->hasChildren() &&
                    folded(FindAttribute(option, QStringLiteral("config"))) == assignment)
                    return option;
            }
        }
        // A setting whose node is named differently from its assignments.
        if (settings.isEmpty())
            return m_index.assignments.value(assignment);
        return nullptr;
    }

    TreeNode *matchAssignment(const ConfigTextValue &v)
    {
        if (TreeNode *option = findAssignment(v))
            return option;
        const QString name = folded(v.name);
        const QList<const TreeNode *> settings = m_index.settings.value(name);
        // Unknown setting is chosen only when neither a setting node nor any config attribute uses
        // the name; otherwise the value is what is unknown.
        if (settings.isEmpty() && !m_index.assignedNames.contains(name))
            unmatched(v, ConfigTextProblem::UnknownSetting,
                      QStringLiteral("the device has no setting \"%1\"").arg(v.name));
        else
            unmatched(v, ConfigTextProblem::UnknownValue,
                      QStringLiteral("setting \"%1\" has no value \"%2\"").arg(v.name, v.value));
        return nullptr;
    }

    TreeNode *matchSymbol(const ConfigTextValue &v)
    {
        // Symbols spelled in the tree are tried before the word descriptions' aliases.
        TreeNode *option = m_index.symbols.value(folded(v.value));
        if (!option) {
            // An alias the tree does not spell.
            if (const auto c = m_words.findSymbol(v.value.trimmed()))
                option = treeOption(m_tree, m_words, *c);
        }
        if (!option) {
            unmatched(v, ConfigTextProblem::UnknownSymbol,
                      QStringLiteral("the device has no symbol \"%1\"").arg(v.value));
            return nullptr;
        }
        if (v.registerName.isEmpty())
            return option;
        // The directive names a register by its address symbol: "_CONFIG1H" for CONFIG1H.
        const QString named =
            folded(QStringView(v.registerName)
                       .sliced(v.registerName.startsWith(QLatin1Char('_')) ? 1 : 0));
        if (!m_index.registers.contains(named)) {
            // Reported once per directive; the symbol alone still names its option.
            if (!m_reportedRegisterLines.contains(v.registerLine)) {
                m_reportedRegisterLines.insert(v.registerLine);
                result.unmatched.append(
                    {v.registerLine, v.registerName, ConfigTextProblem::UnknownRegister,
                     QStringLiteral("the device has no register \"%1\"").arg(v.registerName)});
            }
            return option;
        }
        // The register is known but is not the option's own, so the symbol is rejected and not
        // taken.
        const TreeNode *actual = registerOf(option);
        if (folded(actual->text) != named) {
            unmatched(v, ConfigTextProblem::WrongRegister,
                      QStringLiteral("\"%1\" belongs to %2, not %3")
                          .arg(v.value, actual->text, v.registerName));
            return nullptr;
        }
        return option;
    }

    const Tree &m_tree;
    const ConfigWords &m_words;
    DeviceIndex m_index;
    // Maps a setting node to the index of its choice in result.choices.
    QHash<const TreeNode *, qsizetype> m_taken; // setting -> its choice
    QList<UnnamedField> m_unnamed;
    // Shared by addressedWord and matchSymbol so a directive's register is reported once per line.
    QSet<int> m_reportedRegisterLines;
};

} // namespace

ConfigTextMatch matchConfigText(const ConfigTextReading &reading, const Tree &tree,
                                const QString &deviceName, const ConfigWords &words)
{
    Matcher matcher(tree, words);
    const QString device = normalizedDeviceName(deviceName);
    // Every mention of a different device is reported; mentions of this device have no effect.
    for (const DeviceMention &mention : reading.devices) {
        if (normalizedDeviceName(mention.name) != device)
            matcher.result.unmatched.append(
                {mention.line, mention.text, ConfigTextProblem::OtherDevice,
                 QStringLiteral("the text names device %1, not %2").arg(mention.name, deviceName)});
    }
    const QList<ConfigTextValue> &values = reading.values;
    for (qsizetype i = 0; i < values.size();) {
        qsizetype end = i + 1;
        if (values[i].oldStyle) {
            while (end < values.size() && values[end].oldStyle &&
                   values[end].registerLine == values[i].registerLine)
                ++end;
            matcher.matchDirective(std::span(values.constData() + i, size_t(end - i)));
        } else {
            matcher.match(values[i]);
        }
        i = end;
    }
    // Runs after all values so that explicit choices anywhere in the text beat implied fields.
    matcher.implyUnnamedFields();

    ConfigTextMatch result = std::move(matcher.result);
    // The reader's own unmatched items are appended, and the stable sort keeps the matcher's items
    // ahead of them within the same line.
    result.unmatched.append(reading.unmatched);
    std::stable_sort(
        result.unmatched.begin(), result.unmatched.end(),
        [](const UnmatchedItem &a, const UnmatchedItem &b) { return a.line < b.line; });
    return result;
}

std::optional<quint32> hexConfigWord(const IntelHex &hex, const ConfigWord &word,
                                     const QString &deviceName)
{
    // For names whose normalized form starts with "18" one byte is read at the word address;
    // otherwise two bytes at twice the address, so a word at 0x2007 is read from 0x400E.
    return normalizedDeviceName(deviceName).startsWith(QLatin1String("18"))
               ? hex.littleEndianAt(word.address, 1)
               : hex.littleEndianAt(word.address * 2, 2);
}

ConfigTextMatch matchIntelHex(const IntelHex &hex, const Tree &tree, const ConfigWords &words,
                              const QString &deviceName)
{
    ConfigTextMatch result;
    for (int w = 0; w < words.words().size(); ++w) {
        const ConfigWord &word = words.words()[w];
        const std::optional<quint32> value = hexConfigWord(hex, word, deviceName);
        if (!value)
            continue;
        const QString text =
            word.name + QStringLiteral(" = 0x") + QString::number(*value, 16).toUpper();
        const DecodedWord decoded = words.decode(w, *value);
        for (const ConfigChoice &c : decoded.choices) {
            // HEX choices go straight into the result without take, so no setting check is made
            // here.
            if (TreeNode *option = treeOption(tree, words, c))
                result.choices.append({0, text, option});
        }
        for (const UnknownFieldValue &u : decoded.unknown)
            result.unmatched.append(
                {0, text, ConfigTextProblem::UnknownValue,
                 QStringLiteral("%1 is 0x%2, which no option has")
                     .arg(u.settingName, QString::number(u.value, 16).toUpper())});
    }
    return result;
}

bool holdsConfigWords(const IntelHex &hex, const ConfigWords &words, const QString &deviceName)
{
    for (const ConfigWord &word : words.words()) {
        if (hexConfigWord(hex, word, deviceName))
            return true;
    }
    return false;
}

bool hasConfigText(const ConfigTextReading &reading)
{
    // Text counts even when every item in it was unmatched.
    return !reading.values.isEmpty() || !reading.unmatched.isEmpty();
}

QString deviceNamedIn(const ConfigTextReading &reading, const QStringList &catalogueEntries)
{
    if (reading.devices.isEmpty())
        return {};
    // Only the first mention is used; a catalogue entry with the same normalized name is returned
    // in its catalogue spelling, otherwise the normalized name itself.
    const QString wanted = normalizedDeviceName(reading.devices.first().name);
    for (const QString &entry : catalogueEntries) {
        if (!entry.isEmpty() && normalizedDeviceName(entry) == wanted)
            return entry;
    }
    return wanted;
}

bool deviceTreeExists(const QString &mcuName, const QString &dataFolder)
{
    // An empty name or one starting with ';' fails before the file system is checked.
    return !mcuName.isEmpty() && !mcuName.startsWith(QLatin1Char(';')) &&
           QFileInfo::exists(toFileSystemPath(ConfigSession::treeFilePath(mcuName), dataFolder));
}

QString unmatchedLine(const UnmatchedItem &item)
{
    QString text = item.text;
    // Tabs in the item's text become spaces so the line keeps exactly three tab-separated fields;
    // the reason is left as it is.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return QString::number(item.line) + QLatin1Char('\t') + text + QLatin1Char('\t') + item.reason;
}
