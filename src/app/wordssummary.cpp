/*
 * Shows the encoded configuration words of the current choices, both in a status-bar label and as
 * tooltips on the register nodes of the tree. show encodes the session's choices and formats every
 * value with one digit count from valueDigits. It then matches first-level tree nodes to their
 * word by name.
 */
#include "wordssummary.h"

#include "configsession.h"
#include "configtreeview.h"
#include "configwordlink.h"
#include "elidedlabel.h"

#include <QStatusBar>
#include <QStringList>
#include <QTreeWidgetItem>

namespace {

// The hexadecimal digits of the device's widest word (all its words have one width, a byte or a
// program word), at least two: a value keeps its place in the line whatever the choices.
int valueDigits(const ConfigWords &words)
{
    quint32 bits = 0;
    for (const ConfigWord &word : words.words())
        bits |= word.mask | word.defaultValue;
    int digits = 2;
    // For bits 0x3FFF, shifting by 8 leaves 0x3F and by 12 leaves 0x3, but by 16 leaves 0, so the
    // result is 4 digits. The cap of 8 covers a full quint32.
    while (digits < 8 && (bits >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

} // namespace

WordsSummary::WordsSummary(QStatusBar *statusBar, ConfigTreeView *tree)
    : m_label(new ElidedLabel), m_tree(tree)
{
    m_label->setObjectName(QStringLiteral("WordsLabel"));
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 lets the label take the width the other status widgets leave.
    statusBar->addWidget(m_label, 1);
}

void WordsSummary::show(const ConfigSession &session)
{
    const ConfigWords &words = session.words();
    const QList<quint32> values = words.encode(treeChoices(words, session.tree()));
    const int digits = valueDigits(words);
    auto hex = [digits](quint32 v) {
        return QLatin1String("0x") +
               QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    };
    QStringList line;
    for (qsizetype w = 0; w < values.size(); ++w) {
        const ConfigWord &word = words.words()[w];
        line.append(word.name + QLatin1Char(' ') + hex(values[w]));
        const QHash<const TreeNode *, QTreeWidgetItem *> &items = m_tree->items();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            // Only level-1 nodes are matched to a word by name; every tree item is scanned once
            // per word.
            if (it.key()->level() == 1 && words.wordIndex(it.key()->text) == w)
                it.value()->setToolTip(
                    0, QStringLiteral("%1 at %2").arg(hex(values[w]), hex(word.address)));
        }
    }
    m_label->setFullText(line.join(QLatin1String("  ")));
}

void WordsSummary::clear()
{
    m_label->setFullText(QString());
}
