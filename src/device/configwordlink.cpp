/*
 * Maps the configuration tree's option nodes to ConfigChoice positions in ConfigWords and back.
 * wordChoice takes an option node's grandparent text as the word name and its parent text as the
 * setting name, then tests that setting's options with sameOption. treeOption walks the tree for
 * the node whose wordChoice equals a given choice, and treeChoices collects the tree's chosen and
 * compiler-default options.
 */
#include "configwordlink.h"

#include "configtreefile.h"
#include "treenode.h"

namespace {

// Drops every blank and upper-cases the rest, so "fosc = hs" and "FOSC=HS" compare equal.
QString folded(QStringView text)
{
    QString out;
    for (QChar c : text) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

bool sameOption(const ConfigWordSetting &setting, const ConfigWordOption &option,
                const TreeNode *node)
{
    const QString config = folded(FindAttribute(node, QStringLiteral("config")));
    // When both a "config" assignment and a value name exist, they alone decide; the symbols are
    // not consulted even on a mismatch.
    if (!config.isEmpty() && !option.value.isEmpty())
        return config == folded(setting.name + QLatin1Char('=') + option.value);
    for (const QString &key : {QStringLiteral("__config"), QStringLiteral("legacy")}) {
        const QString symbol = FindAttribute(node, key).trimmed();
        if (!symbol.isEmpty() && option.symbols.contains(symbol, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

std::optional<ConfigChoice> wordChoice(const ConfigWords &words, const TreeNode *option)
{
    // Only level-3 nodes are options; the word is looked up by the grandparent's text.
    if (!option || option->level() != 3)
        return std::nullopt;
    const TreeNode *setting = option->parent();
    const int w = words.wordIndex(setting->parent()->text);
    if (w < 0)
        return std::nullopt;
    const QList<ConfigWordSetting> &settings = words.words()[w].settings;
    // Every setting with the node's name is tried, and the first option that matches wins.
    for (int s = 0; s < settings.size(); ++s) {
        if (settings[s].name.compare(setting->text, Qt::CaseInsensitive) != 0)
            continue;
        for (int o = 0; o < settings[s].options.size(); ++o) {
            if (sameOption(settings[s], settings[s].options[o], option))
                return ConfigChoice{w, s, o};
        }
    }
    return std::nullopt;
}

TreeNode *treeOption(const Tree &tree, const ConfigWords &words, const ConfigChoice &choice)
{
    TreeNode *found = nullptr;
    tree.forEach([&](TreeNode *node) {
        if (node->level() == 3 && node->hasChildren() && wordChoice(words, node) == choice)
            found = node;
        return !found;
    });
    return found;
}

QList<ConfigChoice> treeChoices(const ConfigWords &words, const Tree &tree)
{
    QList<ConfigChoice> chosen;
    QList<ConfigChoice> compilerDefaults;
    tree.forEach([&](TreeNode *node) {
        if (node->level() == 3) {
            if (node->isChosen()) {
                if (const auto c = wordChoice(words, node))
                    chosen.append(*c);
            } else if (node->marks.testFlag(TreeNode::Mark::CompilerDefault)) {
                if (const auto c = wordChoice(words, node))
                    compilerDefaults.append(*c);
            }
        }
        return true;
    });
    QList<ConfigChoice> result;
    // Compiler defaults come first and only for settings no chosen node covers, e.g. a default HS
    // and a chosen XT for FOSC leave only XT; chosen options follow, so encode applies them last.
    for (const ConfigChoice &d : std::as_const(compilerDefaults)) {
        const bool overridden =
            std::any_of(chosen.begin(), chosen.end(), [&](const ConfigChoice &c) {
                return c.word == d.word && c.setting == d.setting;
            });
        if (!overridden)
            result.append(d);
    }
    return result + chosen;
}
