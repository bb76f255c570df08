/*
 * Builds the entries of the pop-up that lists the options of one configuration setting.
 * firstOptionFor walks the tree in pre-order to the setting the clicked name belongs to and
 * returns its first child. BuildConfigNameMenu skips a leading description line, walks the
 * siblings while each carries a naming attribute, and gives each one a caption from
 * configNameCaption and a single icon.
 */
#include "confignamemenu.h"

#include "configtreefile.h"
#include "treenode.h"

namespace {

// Removes leading and trailing blanks and control characters.
QString trimBlanks(const QString &text)
{
    // Any code unit at or below 0x20 counts as a blank, so tabs, line breaks and other control
    // characters go along with spaces.
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

// The keys are tried in the order given, so {"__config", "legacy", "config"} prefers an old-style
// symbol over a CONFIG assignment; empty when no key has a value.
QString firstNonEmpty(const TreeNode *option, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = FindAttribute(option, QString::fromLatin1(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The first option of the setting that `clickedName` belongs to, or nullptr.
TreeNode *firstOptionFor(const Tree &tree, const QString &clickedName)
{
    const bool oldStyleName = clickedName.startsWith(QLatin1Char('_'));
    TreeNode *first = nullptr;
    // Returning false ends the walk, so the first matching node wins; a match lacking a parent or
    // grandparent gives nullptr.
    tree.forEach([&](TreeNode *n) {
        if (oldStyleName && n->text.contains(clickedName)) {
            // An attribute line of an option: its grandparent is the setting.
            TreeNode *parent = n->parent();
            TreeNode *setting = parent ? parent->parent() : nullptr;
            first = setting ? setting->firstChild() : nullptr;
            return false;
        }
        if (n->text == clickedName) {
            first = n->firstChild();
            return false;
        }
        return true;
    });
    return first;
}

} // namespace

QString configNameCaption(const QString &value, const QString &description)
{
    const QString d = QStringLiteral("; ") + description;
    QString line;
    // Example: "HS" is padded with 18 blanks, so "; " starts in column 21; an empty value leaves
    // only "; desc" after trimming.
    if (value.size() < 20)
        line = value.leftJustified(20) + d; // d from column 21
    else if (value.size() < 30)
        line = value.leftJustified(30) + d; // d from column 31
    else
        line = value + QLatin1Char(' ') + d;
    // Laid out in a line of 104 blanks, whose blanks after the description the trimming removes.
    return trimBlanks(line);
}

std::vector<ConfigNameMenuEntry> BuildConfigNameMenu(const Tree &tree, const QString &clickedName,
                                                     const QString &ruleName)
{
    std::vector<ConfigNameMenuEntry> entries;
    TreeNode *option = firstOptionFor(tree, clickedName);
    // A setting's description line comes before its options.
    if (option && option->text.contains(QLatin1String("desc =")))
        option = option->nextSibling();
    const bool oldStyleRule = ruleName == QLatin1String("Config Bits");
    const bool newStyleRule = ruleName == QLatin1String("NewStyle Config Bits");
    for (; option; option = option->nextSibling()) {
        const QString value = firstNonEmpty(option, {"__config", "legacy", "config"});
        // The list ends at the first sibling with none of the three attributes, even if later
        // siblings have one.
        if (value.isEmpty())
            break;
        QString shown;
        // For any other rule name `shown` stays empty and the caption holds only the description
        // part.
        if (oldStyleRule)
            shown = firstNonEmpty(option, {"__config", "legacy"});
        else if (newStyleRule)
            shown = FindAttribute(option, QStringLiteral("config"));

        ConfigNameMenuEntry entry;
        entry.caption = configNameCaption(shown, FindAttribute(option, QStringLiteral("desc")));
        // One icon per entry, by priority: the clicked name itself (compared case-sensitively with
        // the first non-empty naming attribute), then chosen, then compiler default, then chip
        // default.
        if (value == clickedName)
            entry.icon = ConfigNameMenuEntry::CurrentValue;
        else if (option->isChosen())
            entry.icon = ConfigNameMenuEntry::Chosen;
        else if (option->marks.testFlag(TreeNode::Mark::CompilerDefault))
            entry.icon = ConfigNameMenuEntry::CompilerDefault;
        else if (option->marks.testFlag(TreeNode::Mark::ChipDefault))
            entry.icon = ConfigNameMenuEntry::ChipDefault;
        entry.option = option;
        entries.push_back(std::move(entry));
    }
    return entries;
}
