#pragma once

#include "settingsfilter.h"

#include <QHash>
#include <QList>
#include <QObject>

class ConfigTreeView;
class QLineEdit;
class Tree;
class TreeNode;

// The filter box above the configuration tree. While it holds text the tree shows only the settings
// that text names, each expanded to its options, under their registers; cleared, the tree is as it
// was before, expansion included. Items are hidden, never removed, so the marks and the current
// item stay. Ctrl+L anywhere in the window goes to the box with its text selected; Esc clears the
// box, and on an empty box goes back to the tree, as Return and Down do.
class SettingsFilterBox : public QObject {
    Q_OBJECT
public:
    SettingsFilterBox(QLineEdit *box, ConfigTreeView *view);

    // After the view was made anew from `tree`: the box's text applies to the new tree.
    void treeRebuilt(const Tree &tree);
    void treeCleared();

    void focusBox();
    bool isFiltering() const { return m_filtering; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void showOnly(const QList<TreeNode *> &settings);
    void showAll();
    void focusTree();

    QLineEdit *m_box;
    ConfigTreeView *m_view;
    SettingsFilter m_filter;
    // The device, register and setting nodes in tree order: the ones the filter hides or shows.
    QList<TreeNode *> m_branches;
    // Each node's expansion before the filter changed it.
    QHash<TreeNode *, bool> m_expansion;
    bool m_filtering = false;
};
