#pragma once

#include "finding.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

class ConfigSession;
class ImageList;
class TreeNode;

// The configuration tree of the loaded device as the tree pane shows it: one item per node, its
// marks drawn as icons, expansion and the selected node kept in step with the session both ways.
class ConfigTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ConfigTreeView(QWidget *parent = nullptr);

    // Both outlive the view.
    void setSession(ConfigSession *session, const ImageList *images);

    TreeNode *nodeOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemOf(const TreeNode *node) const { return m_items.value(node); }
    const QHash<const TreeNode *, QTreeWidgetItem *> &items() const { return m_items; }

    // Makes the items anew from the session's tree.
    void rebuild();
    void clearNodes();
    // Bring the view in line with what changed in the session.
    void syncMarks();
    void syncExpansion();
    void syncSelection();
    // Marks the option nodes that carry advice, with its sentences as their tooltips, and clears
    // the marks of the others.
    void showAdvice(const QHash<const TreeNode *, QList<Finding>> &advice);
    // Shows every node above `level`, keeping the node at the top in view.
    void expandToLevel(int level);

signals:
    // The user asked to choose the selected option, or to remove its chosen mark: Enter, Return
    // or Space, or Delete, on an option with attribute lines, or a double click on its row.
    void chooseRequested();
    void unselectRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // Whether the choosing keys and the double click act on `item`: the selected node, an option
    // with attribute lines, as for the tree's pop-up menu.
    bool choosable(const QTreeWidgetItem *item) const;
    // Whether part of the item's text lies outside the viewport or is elided.
    bool textCutOff(const QTreeWidgetItem *item) const;
    QIcon nodeIcon(const TreeNode *node);

    ConfigSession *m_session = nullptr;
    const ImageList *m_images = nullptr;
    QHash<const TreeNode *, QTreeWidgetItem *> m_items;
    QHash<int, QIcon> m_nodeIcons;
    // Set while the view itself changes the current item or the expansion: that is no user's pick.
    bool m_syncing = false;
};
