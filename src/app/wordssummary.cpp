#include "wordssummary.h"

#include "configsession.h"
#include "configtreeview.h"
#include "configwordlink.h"

#include <QLabel>
#include <QStringList>
#include <QTreeWidgetItem>

WordsSummary::WordsSummary(QLabel *label, ConfigTreeView *tree) : m_label(label), m_tree(tree) {}

void WordsSummary::show(const ConfigSession &session)
{
    const ConfigWords &words = session.words();
    const QList<quint32> values = words.encode(treeChoices(words, session.tree()));
    auto hex = [](quint32 v) { return QLatin1String("0x") + QString::number(v, 16).toUpper(); };
    QStringList line;
    for (qsizetype w = 0; w < values.size(); ++w) {
        const ConfigWord &word = words.words()[w];
        line.append(word.name + QLatin1Char(' ') + hex(values[w]));
        const QHash<const TreeNode *, QTreeWidgetItem *> &items = m_tree->items();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (it.key()->level() == 1 && words.wordIndex(it.key()->text) == w)
                it.value()->setToolTip(
                    0, QStringLiteral("%1 at %2").arg(hex(values[w]), hex(word.address)));
        }
    }
    m_label->setText(line.join(QLatin1String("  ")));
}

void WordsSummary::clear()
{
    m_label->clear();
}
