/*
 * Builds a Tree from indented text and reads "key = value" attributes from a node's children.
 * LoadConfigTreeFile reads the file's bytes, unscrambles them with Scrambler::transform, decodes
 * them to text and passes that to parseConfigTreeText. That function places each item by comparing
 * its indentation with the level of the item before it.
 */
#include "configtreefile.h"

#include "orvexerror.h"
#include "scrambler.h"
#include "textfile.h"
#include "treenode.h"

void parseConfigTreeText(QStringView text, Tree &tree)
{
    tree.clear();
    TreeNode *previous = nullptr;
    const QStringList lines = TextFile::splitLines(text);
    for (const QString &line : lines) {
        int depth = 0;
        while (depth < line.size() &&
               (line[depth] == QLatin1Char('\t') || line[depth] == QLatin1Char(' ')))
            ++depth;
        QString itemText = line.sliced(depth);

        // The first item goes to the top level whatever its indentation.
        if (!previous) {
            previous = tree.appendTopLevel(std::move(itemText));
            continue;
        }
        const int level = previous->level();
        if (depth == level + 1) {
            previous = previous->appendChild(std::move(itemText));
        } else if (depth > level + 1) {
            throw OrvexError(
                QStringLiteral("Invalid level (%1) for item \"%2\"").arg(depth).arg(itemText));
        } else {
            // Equal or shallower depth climbs to the ancestor whose level is no more than the
            // depth and adds a sibling after it; e.g. previous at level 2 and depth 1 climb once.
            TreeNode *ancestor = previous;
            while (ancestor->level() > depth)
                ancestor = ancestor->parent();
            TreeNode *parent = ancestor->parent();
            previous = parent ? parent->appendChild(std::move(itemText))
                              : tree.appendTopLevel(std::move(itemText));
        }
    }
}

void LoadConfigTreeFile(const QString &path, Tree &loader, const QString &dataFolder)
{
    // Cleared first, so a file that cannot be read leaves the tree empty.
    loader.clear();
    const QByteArray plain = Scrambler::transform(TextFile::readBytes(path, dataFolder));
    parseConfigTreeText(TextFile::decode(plain), loader);
}

QString FindAttribute(const TreeNode *node, const QString &key)
{
    if (!node)
        return {};
    for (int i = 0; i < node->childCount(); ++i) {
        const QString &line = node->child(i)->text;
        // Positions below are 0-based; the value starts two characters after the "=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QStringView name = eq > 0 ? QStringView(line).first(eq) : QStringView();
        while (!name.isEmpty() && name.front() <= QLatin1Char(' '))
            name = name.sliced(1);
        while (!name.isEmpty() && name.back() <= QLatin1Char(' '))
            name.chop(1);
        if (name == key)
            return line.mid(eq + 2);
    }
    return {};
}
