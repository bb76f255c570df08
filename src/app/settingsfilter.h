#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class Tree;
class TreeNode;

// Finds the settings of a configuration tree that a filter text names: those whose name,
// description or option labels hold every word of the text, without regard to case. A word may sit
// in any of those texts, but never spans two of them.
class SettingsFilter {
public:
    // The words of a filter text, split at white space and case-folded; none for a blank text.
    static QStringList words(const QString &text);

    // Reads the settings of `tree`, which must stay as it is until the next index() or clear().
    void index(const Tree &tree);
    void clear() { m_settings.clear(); }
    bool isEmpty() const { return m_settings.empty(); }

    // The indexed settings whose texts hold all `words`, in tree order; all of them for no words.
    QList<TreeNode *> matching(const QStringList &words) const;

private:
    struct Setting {
        TreeNode *node;
        QString text; // its texts, case-folded, one a line
    };
    std::vector<Setting> m_settings;
};
