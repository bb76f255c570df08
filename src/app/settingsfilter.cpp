/*
 * Builds one case-folded text for each setting node of a tree, from its name and the texts its
 * children show, and finds the settings whose text contains every filter word.
 */
#include "settingsfilter.h"

#include "treenode.h"

#include <QRegularExpression>

namespace {

// An option's label, or the value of a setting's "desc = ..." line (a child without attribute
// lines): its key is nothing the user reads.
QString shownText(const TreeNode *child)
{
    if (child->hasChildren())
        return child->text;
    const qsizetype equals = child->text.indexOf(QLatin1Char('='));
    // A leaf child "desc = Fast mode" gives "Fast mode"; a leaf without "=" gives its whole text.
    return equals < 0 ? child->text : child->text.mid(equals + 1).trimmed();
}

} // namespace

QStringList SettingsFilter::words(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.toCaseFolded().split(space, Qt::SkipEmptyParts);
}

void SettingsFilter::index(const Tree &tree)
{
    m_settings.clear();
    tree.forEach([this](TreeNode *node) {
        if (node->level() != 2)
            return true;
        QStringList texts{node->text};
        for (int i = 0; i < node->childCount(); ++i)
            texts.append(shownText(node->child(i)));
        // The texts are joined by line feeds, which no word can hold since words are split at
        // white space, so a word cannot match across two texts.
        m_settings.push_back({node, texts.join(QLatin1Char('\n')).toCaseFolded()});
        return true;
    });
}

QList<TreeNode *> SettingsFilter::matching(const QStringList &words) const
{
    QList<TreeNode *> found;
    for (const Setting &setting : m_settings) {
        bool all = true;
        for (const QString &word : words) {
            if (!setting.text.contains(word)) {
                all = false;
                break;
            }
        }
        if (all)
            found.append(setting.node);
    }
    return found;
}
