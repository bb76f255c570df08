#include "optionadvice.h"

#include "configsession.h"
#include "configuration.h"
#include "configwordlink.h"
#include "treenode.h"

void OptionAdvice::update(const QString &device, const ConfigSession &session)
{
    m_findings.clear();
    m_options.clear();
    if (session.isEmpty() || session.words().isEmpty())
        return;
    if (!m_tied) {
        // Matching a node to its word option compares symbols; done once per tree, not per choice.
        m_nodes.clear();
        session.tree().forEach([&](TreeNode *node) {
            if (node->level() == 3) {
                if (const std::optional<ConfigChoice> choice = wordChoice(session.words(), node))
                    m_nodes.append({node, *choice});
            }
            return true;
        });
        m_tied = true;
    }
    const Configuration configuration = Configuration::ofSession(device, session);
    m_findings = m_advisor.findings(configuration);
    for (const auto &[node, choice] : std::as_const(m_nodes)) {
        QList<Finding> advice = m_advisor.adviceFor(configuration, choice);
        if (!advice.isEmpty())
            m_options.insert(node, std::move(advice));
    }
}

void OptionAdvice::forgetTree()
{
    m_nodes.clear();
    m_tied = false;
}

void OptionAdvice::clear()
{
    forgetTree();
    m_findings.clear();
    m_options.clear();
}
