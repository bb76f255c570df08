/*
 * Resolves a typed setting name and option name to an option node of a configuration tree, or to
 * an error message listing the setting's valid value names. settingNamed scans the level-2 nodes
 * in pre-order and prefers an exact match to a case-insensitive one. findOptionByName then looks
 * among that setting's children for the exact option text, or else for a single child whose
 * "config" assignment names the value.
 */
#include "optionbyname.h"

#include "configtreefile.h"
#include "treenode.h"

#include <QList>
#include <QStringList>

namespace {

// "HS" of the assignment "FOSC = HS"; empty for an option without one.
QString valueName(const TreeNode *option)
{
    // Takes everything after the first '=', trimmed, so "FOSC = HS" gives "HS". Without an '=' the
    // result is empty.
    const QString config = FindAttribute(option, QStringLiteral("config"));
    const qsizetype eq = config.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : config.mid(eq + 1).trimmed();
}

TreeNode *settingNamed(const Tree &tree, const QString &name)
{
    TreeNode *exact = nullptr;
    TreeNode *folded = nullptr;
    // The first exact match ends the walk. The first case-insensitive match is kept in case no
    // exact one turns up.
    tree.forEach([&](TreeNode *n) {
        // Only level-2 nodes (settings) are compared, and any other node lets the walk go on.
        if (n->level() != 2)
            return true;
        if (n->text == name)
            exact = n;
        else if (!folded && n->text.compare(name, Qt::CaseInsensitive) == 0)
            folded = n;
        return exact == nullptr;
    });
    return exact ? exact : folded;
}

} // namespace

OptionByName findOptionByName(const Tree &tree, const QString &setting, const QString &option)
{
    TreeNode *settingNode = settingNamed(tree, setting);
    if (!settingNode)
        return {nullptr, QStringLiteral("No setting \"%1\".").arg(setting)};

    QList<TreeNode *> byValue;
    QStringList names;
    for (int i = 0; i < settingNode->childCount(); ++i) {
        TreeNode *child = settingNode->child(i);
        // An exact text match returns at once, before value names are weighed. Unlike the value
        // comparison, `option` is not trimmed here.
        if (child->text == option)
            return {child, QString()};
        const QString value = valueName(child);
        if (!value.isEmpty()) {
            // Gathers each distinct value name, in child order, for the error message.
            if (!names.contains(value))
                names.append(value);
            if (value.compare(option.trimmed(), Qt::CaseInsensitive) == 0)
                byValue.append(child);
        }
    }
    // A value name is accepted only when exactly one option carries it. Two options named "ON"
    // count as ambiguous.
    if (byValue.size() == 1)
        return {byValue.first(), QString()};
    // A setting whose options have no value names asks for the whole option text instead.
    const QString valid = names.isEmpty() ? QStringLiteral("none; give the option's whole text")
                                          : names.join(QStringLiteral(", "));
    if (byValue.isEmpty())
        return {nullptr, QStringLiteral("No option \"%1\" in setting \"%2\". Valid names: %3.")
                             .arg(option, settingNode->text, valid)};
    return {nullptr,
            QStringLiteral("Option \"%1\" of setting \"%2\" is ambiguous: %3 options "
                           "have that name; give the option's whole text. Valid names: %4.")
                .arg(option, settingNode->text)
                .arg(byValue.size())
                .arg(valid)};
}
