#pragma once

#include "advisor.h"
#include "finding.h"

#include <QHash>
#include <QList>
#include <QString>

class ConfigSession;
class TreeNode;

// The advice the window shows for the current choices: the configuration's findings, and for each
// option node of the tree what choosing it would bring. Worked out once per regeneration, so the
// tree paints from what is kept here.
class OptionAdvice {
public:
    // Reads the current choices of `session`, the device named `device`. The tree's option nodes
    // are tied to the device's words on the first update after a load (see forgetTree).
    void update(const QString &device, const ConfigSession &session);
    // The tree is gone or made anew: the nodes are tied again on the next update.
    void forgetTree();
    void clear();

    const QList<Finding> &findings() const { return m_findings; }
    const QHash<const TreeNode *, QList<Finding>> &optionAdvice() const { return m_options; }

private:
    Advisor m_advisor;
    // Each option node of a setting that can carry advice on the device, with its place in the
    // device's words; nodes that are no option of the words are left out.
    QList<std::pair<const TreeNode *, ConfigChoice>> m_nodes;
    bool m_tied = false;
    QList<Finding> m_findings;
    QHash<const TreeNode *, QList<Finding>> m_options;
};
