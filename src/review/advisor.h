#pragma once

#include "advicerules.h"
#include "configuration.h"
#include "finding.h"

#include <QList>

class TreeNode;

// Reads a configuration against the advice table and the device's illegal combinations. Advice
// only reads: it never changes a choice or the generated text.
class Advisor {
public:
    // With the built-in table; throws OrvexError when it is malformed (its test keeps it read).
    Advisor();
    explicit Advisor(AdviceRules rules);

    // The findings of the configuration: every rule whose setting holds a matching option on a
    // matching device, then every illegal combination the words hold. In word and setting order.
    QList<Finding> findings(const Configuration &configuration) const;

    // What choosing `option` would bring, the rest of the configuration as it is: the rules it
    // matches and the illegal combinations it would complete. A view marks an option node with it.
    QList<Finding> adviceFor(const Configuration &configuration, const ConfigChoice &option) const;
    // The same for an option node of the session's tree; none for a node that is no option of the
    // device's words.
    QList<Finding> adviceFor(const Configuration &configuration, const TreeNode *option) const;

private:
    void addRuleFindings(const Configuration &configuration, int word, int setting,
                         QList<Finding> &out) const;
    void addIllegalFindings(const Configuration &configuration, int word, quint32 fieldMask,
                            QList<Finding> &out) const;

    AdviceRules m_rules;
};
