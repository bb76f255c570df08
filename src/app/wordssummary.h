#pragma once

class ConfigSession;
class ConfigTreeView;
class QLabel;

// The configuration words the current choices give: their values in a status bar label, and each
// value with the word's address as the tooltip of its register node in the tree.
class WordsSummary {
public:
    WordsSummary(QLabel *label, ConfigTreeView *tree);

    void show(const ConfigSession &session);
    void clear();

private:
    QLabel *m_label;
    ConfigTreeView *m_tree;
};
