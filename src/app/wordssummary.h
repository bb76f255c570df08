#pragma once

class ConfigSession;
class ConfigTreeView;
class ElidedLabel;
class QStatusBar;

// The configuration words the current choices give: their values in a label it adds to the status
// bar, and each value with the word's address as the tooltip of its register node in the tree.
// Each value has the digits of the device's word width, so the line keeps its places as the
// choices change; a line wider than the window is cut short, never widening the window.
class WordsSummary {
public:
    WordsSummary(QStatusBar *statusBar, ConfigTreeView *tree);

    void show(const ConfigSession &session);
    void clear();

private:
    ElidedLabel *m_label;
    ConfigTreeView *m_tree;
};
