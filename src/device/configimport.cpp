#include "configimport.h"

#include "configsession.h"
#include "configtreefile.h"
#include "configwordlink.h"
#include "filesystempath.h"
#include "treenode.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

// Names and values compare ignoring case and blanks.
QString folded(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

struct DeviceIndex {
    QSet<QString> registers;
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
            if (!assignments.contains(config))
                assignments.insert(config, option);
            assignedNames.insert(config.section(QLatin1Char('='), 0, 0));
        }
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

    void match(const ConfigTextValue &v)
    {
        if (v.hasRegisterAddress && !m_reportedRegisterLines.contains(v.registerLine)) {
            m_reportedRegisterLines.insert(v.registerLine);
            result.unmatched.append(
                {v.registerLine,
                 QLatin1String("0x") + QString::number(v.registerAddress, 16).toUpper(),
                 ConfigTextProblem::RawNumber,
                 QStringLiteral("a number where a register name was expected")});
        }
        if (v.oldStyle && v.isNumber) {
            unmatched(v, ConfigTextProblem::RawNumber,
                      QStringLiteral("a number where a symbol was expected"));
            return;
        }
        if (v.oldStyle)
            noteWrittenWord(v);
        TreeNode *option = v.oldStyle ? matchSymbol(v) : matchAssignment(v);
        if (option && v.oldStyle && m_words.words().size() > 1 && v.registerName.isEmpty()) {
            if (const auto c = wordChoice(m_words, option); c && !m_written.contains(c->word))
                m_written.insert(c->word, v.line);
        }
        if (!option)
            return;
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

    void unmatched(const ConfigTextValue &v, ConfigTextProblem problem, const QString &reason)
    {
        result.unmatched.append({v.line, v.text, problem, reason});
    }

    // Each field of a word old-style text writes that the text does not name holds all ones.
    void implyUnnamedFields()
    {
        for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
            const ConfigWord &word = m_words.words()[it.key()];
            for (int s = 0; s < word.settings.size(); ++s) {
                const int erased = m_words.erasedOption(it.key(), s);
                if (erased < 0) {
                    if (!settingTaken(it.key(), s))
                        result.unmatched.append(
                            {it.value(), word.name, ConfigTextProblem::UnknownValue,
                             QStringLiteral("the text leaves %1 at 0x%2, which no option has")
                                 .arg(word.settings[s].name,
                                      QString::number(word.settings[s].mask, 16).toUpper())});
                    continue;
                }
                TreeNode *option = treeOption(m_tree, m_words, {it.key(), s, erased});
                if (!option || m_taken.contains(option->parent()))
                    continue;
                const ConfigWordOption &o = word.settings[s].options[erased];
                result.implied.append(
                    {it.value(), o.symbols.isEmpty() ? o.value : o.symbols.first(), option});
            }
        }
    }

private:
    bool settingTaken(int word, int setting) const
    {
        for (auto it = m_taken.cbegin(); it != m_taken.cend(); ++it) {
            const auto c = wordChoice(m_words, result.choices[it.value()].option);
            if (c && c->word == word && c->setting == setting)
                return true;
        }
        return false;
    }

    void noteWrittenWord(const ConfigTextValue &v)
    {
        if (m_words.isEmpty())
            return;
        if (!v.registerName.isEmpty()) {
            const int w = m_words.wordIndex(v.registerName);
            if (w >= 0 && !m_written.contains(w))
                m_written.insert(w, v.registerLine);
        } else if (m_words.words().size() == 1 && !m_written.contains(0)) {
            m_written.insert(0, v.line);
        }
    }

    TreeNode *matchAssignment(const ConfigTextValue &v)
    {
        const QString name = folded(v.name);
        const QString assignment = name + QLatin1Char('=') + folded(v.value);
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
        if (settings.isEmpty()) {
            if (TreeNode *option = m_index.assignments.value(assignment))
                return option;
        }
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
    QHash<const TreeNode *, qsizetype> m_taken; // setting -> its choice
    QMap<int, int> m_written;                   // word old-style text writes -> its line
    QSet<int> m_reportedRegisterLines;
};

} // namespace

ConfigTextMatch matchConfigText(const ConfigTextReading &reading, const Tree &tree,
                                const QString &deviceName, const ConfigWords &words)
{
    Matcher matcher(tree, words);
    const QString device = normalizedDeviceName(deviceName);
    for (const DeviceMention &mention : reading.devices) {
        if (normalizedDeviceName(mention.name) != device)
            matcher.result.unmatched.append(
                {mention.line, mention.text, ConfigTextProblem::OtherDevice,
                 QStringLiteral("the text names device %1, not %2").arg(mention.name, deviceName)});
    }
    for (const ConfigTextValue &v : reading.values)
        matcher.match(v);
    matcher.implyUnnamedFields();

    ConfigTextMatch result = std::move(matcher.result);
    result.unmatched.append(reading.unmatched);
    std::stable_sort(
        result.unmatched.begin(), result.unmatched.end(),
        [](const UnmatchedItem &a, const UnmatchedItem &b) { return a.line < b.line; });
    return result;
}

bool hasConfigText(const ConfigTextReading &reading)
{
    return !reading.values.isEmpty() || !reading.unmatched.isEmpty();
}

QString deviceNamedIn(const ConfigTextReading &reading, const QStringList &catalogueEntries)
{
    if (reading.devices.isEmpty())
        return {};
    const QString wanted = normalizedDeviceName(reading.devices.first().name);
    for (const QString &entry : catalogueEntries) {
        if (!entry.isEmpty() && normalizedDeviceName(entry) == wanted)
            return entry;
    }
    return wanted;
}

bool deviceTreeExists(const QString &mcuName, const QString &dataFolder)
{
    return !mcuName.isEmpty() && !mcuName.startsWith(QLatin1Char(';')) &&
           QFileInfo::exists(toFileSystemPath(ConfigSession::treeFilePath(mcuName), dataFolder));
}

QString unmatchedLine(const UnmatchedItem &item)
{
    QString text = item.text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return QString::number(item.line) + QLatin1Char('\t') + text + QLatin1Char('\t') + item.reason;
}
