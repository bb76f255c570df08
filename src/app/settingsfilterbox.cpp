/*
 * Connects a line edit to a configuration tree view: each text change reapplies SettingsFilter by
 * hiding items and expanding the shown ones, and clearing the text restores the expansion recorded
 * before filtering began. The stored nodes and their saved expansion belong to the tree passed to
 * treeRebuilt, so both are dropped on every rebuild or clear.
 */
#include "settingsfilterbox.h"

#include "configtreeview.h"
#include "treenode.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QShortcut>

SettingsFilterBox::SettingsFilterBox(QLineEdit *box, ConfigTreeView *view)
    : m_box(box), m_view(view)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), box);
    // The window context makes Ctrl+L work wherever the focus is in the box's window, not only in
    // the box.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &SettingsFilterBox::focusBox);
    connect(box, &QLineEdit::textChanged, this, &SettingsFilterBox::apply);
    // The clear button's icon is looked up in the icon themes, which takes longer than the rest of
    // the window together; the button only shows with text, so it comes with the first text.
    connect(box, &QLineEdit::textChanged, this, [box](const QString &text) {
        if (!text.isEmpty() && !box->isClearButtonEnabled())
            box->setClearButtonEnabled(true);
    });
    // The filter catches Escape, Return, Enter and Down before the box handles them.
    box->installEventFilter(this);
}

void SettingsFilterBox::treeRebuilt(const Tree &tree)
{
    m_filter.index(tree);
    m_branches.clear();
    m_expansion.clear();
    // The saved expansion belongs to nodes of the previous tree, so filtering starts over and the
    // next showOnly records the new tree's state.
    m_filtering = false;
    tree.forEach([this](TreeNode *node) {
        if (node->level() <= 2)
            m_branches.append(node);
        return true;
    });
    apply();
}

void SettingsFilterBox::treeCleared()
{
    m_filter.clear();
    m_branches.clear();
    m_expansion.clear();
    m_filtering = false;
}

void SettingsFilterBox::focusBox()
{
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
}

void SettingsFilterBox::apply()
{
    // Nothing is indexed before the first treeRebuilt or after treeCleared.
    if (m_branches.isEmpty())
        return;
    const QStringList words = SettingsFilter::words(m_box->text());
    // Updates stay off while many items are hidden and expanded, so the view repaints once.
    m_view->setUpdatesEnabled(false);
    if (words.isEmpty())
        showAll();
    else
        showOnly(m_filter.matching(words));
    m_view->setUpdatesEnabled(true);
}

void SettingsFilterBox::showOnly(const QList<TreeNode *> &settings)
{
    // Expansion is recorded only when filtering starts, so narrowing the text step by step still
    // restores the state from before the first word.
    if (!m_filtering) {
        m_filtering = true;
        for (TreeNode *node : std::as_const(m_branches))
            m_expansion.insert(node, node->expanded);
    }
    QSet<const TreeNode *> shown;
    for (const TreeNode *setting : settings) {
        // Every ancestor of a match is shown too, so a setting appears under its register and
        // device.
        for (const TreeNode *node = setting; node; node = node->parent())
            shown.insert(node);
    }
    for (TreeNode *node : std::as_const(m_branches)) {
        QTreeWidgetItem *item = m_view->itemOf(node);
        if (!item)
            continue;
        // The device stays, so an empty result still says which device it searched.
        const bool show = node->level() == 0 || shown.contains(node);
        if (item->isHidden() == show)
            item->setHidden(!show);
        if (show && !item->isExpanded())
            item->setExpanded(true);
    }
}

void SettingsFilterBox::showAll()
{
    if (!m_filtering)
        return;
    m_filtering = false;
    for (TreeNode *node : std::as_const(m_branches)) {
        if (QTreeWidgetItem *item = m_view->itemOf(node); item && item->isHidden())
            item->setHidden(false);
        // Nodes missing from the map keep their current expansion.
        node->expanded = m_expansion.value(node, node->expanded);
    }
    m_expansion.clear();
    m_view->syncExpansion();
    if (QTreeWidgetItem *current = m_view->currentItem())
        m_view->scrollToItem(current);
}

void SettingsFilterBox::focusTree()
{
    // The current item may be one the filter hides; the first setting shown takes its place.
    QTreeWidgetItem *current = m_view->currentItem();
    bool hidden = !current;
    // The current item counts as hidden when it or any of its ancestors is hidden.
    for (QTreeWidgetItem *i = current; i && !hidden; i = i->parent())
        hidden = i->isHidden();
    if (hidden && m_filtering) {
        for (TreeNode *node : std::as_const(m_branches)) {
            QTreeWidgetItem *item = m_view->itemOf(node);
            if (item && node->level() == 2 && !item->isHidden()) {
                m_view->setCurrentItem(item);
                break;
            }
        }
    }
    m_view->setFocus(Qt::OtherFocusReason);
}

bool SettingsFilterBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Escape:
            if (m_box->text().isEmpty())
                focusTree();
            else
                m_box->clear();
            // Returning true keeps the box from handling the key itself.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            focusTree();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
