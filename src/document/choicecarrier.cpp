/*
 * Carries the chosen options of one tree onto a device in another document by turning each chosen
 * option into a value of configuration text and letting the target's importReading match them as
 * it matches imported text. chosenNodes collects the chosen level-3 nodes in tree order, and
 * asTextValue picks the name that text would give each one. Each value is numbered by its 1-based
 * position, so the match results, which carry that line number, lead back to the source's names.
 * After the import, the target's level-2 settings with no chosen child are listed as unset.
 */
#include "choicecarrier.h"

#include "configdocument.h"
#include "configimport.h"
#include "configtreefile.h"
#include "treenode.h"

namespace {

QString optionName(const TreeNode *option)
{
    // The name is the text before the first " - ", trimmed; "HS - High speed" gives "HS", and text
    // without the separator is taken whole.
    const qsizetype dash = option->text.indexOf(QLatin1String(" - "));
    return (dash < 0 ? option->text : option->text.left(dash)).trimmed();
}

NamedChoice namedChoice(const TreeNode *option)
{
    // A node without a parent gets an empty setting name.
    return {option->parent() ? option->parent()->text.trimmed() : QString(), optionName(option)};
}

QList<const TreeNode *> chosenNodes(const Tree &tree)
{
    QList<const TreeNode *> chosen;
    tree.forEach([&](TreeNode *n) {
        // Only level-3 nodes are collected, and only the chosen ones; the walk never stops early
        // because the callback always returns true.
        if (n->level() == 3 && n->isChosen())
            chosen.append(n);
        return true;
    });
    return chosen;
}

// The chosen option as configuration text would name it: its CONFIG assignment, else its
// old-style symbol, else the setting and option names as the tree spells them.
ConfigTextValue asTextValue(const TreeNode *option, int line)
{
    ConfigTextValue v;
    v.line = line;
    const NamedChoice named = namedChoice(option);
    v.text = named.setting + QStringLiteral(" = ") + named.option;
    const QString assignment = FindAttribute(option, QStringLiteral("config"));
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    // The assignment counts only when '=' has at least one character before it; one starting with
    // '=' or lacking it falls through to the old-style symbol.
    if (eq > 0) {
        v.name = assignment.left(eq).trimmed();
        v.value = assignment.mid(eq + 1).trimmed();
        return v;
    }
    QString symbol = FindAttribute(option, QStringLiteral("__config")).trimmed();
    // "__config" is tried before "legacy"; either one makes the value old-style, with no name.
    if (symbol.isEmpty())
        symbol = FindAttribute(option, QStringLiteral("legacy")).trimmed();
    if (!symbol.isEmpty()) {
        v.oldStyle = true;
        v.value = symbol;
        return v;
    }
    v.name = named.setting;
    v.value = named.option;
    return v;
}

} // namespace

QList<NamedChoice> chosenOptions(const Tree &tree)
{
    QList<NamedChoice> choices;
    for (const TreeNode *option : chosenNodes(tree))
        choices.append(namedChoice(option));
    return choices;
}

CarryReport carryChoices(const Tree &source, ConfigDocument &target, const ImportRequest &request)
{
    // Read before the target changes: the source may be the target's own tree.
    const QList<const TreeNode *> chosen = chosenNodes(source);
    ConfigTextReading reading;
    QList<NamedChoice> names;
    for (const TreeNode *option : chosen) {
        names.append(namedChoice(option));
        reading.values.append(asTextValue(option, static_cast<int>(names.size())));
    }

    const ConfigImport imported = target.importReading(reading, request);
    CarryReport report;
    report.device = imported.device;
    // An empty device means the front end's load failed, so the report lists nothing.
    if (report.device.isEmpty())
        return report;
    for (const MatchedChoice &c : imported.match.choices)
        report.carried.append({names.value(c.line - 1), namedChoice(c.option)});
    for (const UnmatchedItem &item : imported.match.unmatched)
        report.lost.append({names.value(item.line - 1), item.reason});

    target.session().tree().forEach([&](TreeNode *n) {
        if (n->level() != 2)
            return true;
        bool set = false;
        // A setting counts as set as soon as any one of its children is chosen; the loop stops at
        // the first.
        for (int i = 0; i < n->childCount() && !set; ++i)
            set = n->child(i)->isChosen();
        if (!set)
            report.unset.append(n->text.trimmed());
        return true;
    });
    return report;
}

CarryReport carryChoices(const Tree &source, ConfigDocument &target, const QString &device)
{
    ImportRequest request;
    request.device = device;
    // The loader returns true on every path that returns at all, because openDevice throws
    // OrvexError when nothing loads.
    request.loadDevice = [&target](const QString &name) {
        target.openDevice(name);
        return true;
    };
    return carryChoices(source, target, request);
}
