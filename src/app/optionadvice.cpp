#include "optionadvice.h"

#include "configsession.h"
#include "configuration.h"
#include "configwordlink.h"
#include "treenode.h"

#include <QSet>

namespace {

// Whether a setting can carry advice on this device: a rule for the device names it, or one of
// the maker's illegal combinations spans its bits. Tying an option node to the words compares its
// symbols, which over the thousand options of the largest devices takes longer than the rest of a
// load; most settings never carry advice and are not tied at all.
class AdvisedSettings {
public:
    AdvisedSettings(const QString &device, const ConfigWords &words)
    {
        for (const AdviceRule &rule : AdviceRules::builtIn().rules()) {
            if (rule.appliesTo(device))
                m_rules.append(&rule);
        }
        for (const ConfigWord &word : words.words()) {
            for (const IllegalBits &illegal : word.illegal) {
                for (const ConfigWordSetting &setting : word.settings) {
                    if (setting.mask & illegal.mask)
                        m_illegal.insert(setting.name.toUpper());
                }
            }
        }
    }
    bool contains(const QString &setting) const
    {
        if (m_illegal.contains(setting.toUpper()))
            return true;
        return std::any_of(m_rules.cbegin(), m_rules.cend(),
                           [&](const AdviceRule *rule) { return rule->settings.matches(setting); });
    }

private:
    QList<const AdviceRule *> m_rules;
    QSet<QString> m_illegal;
};

} // namespace

void OptionAdvice::update(const QString &device, const ConfigSession &session)
{
    m_findings.clear();
    m_options.clear();
    if (session.isEmpty() || session.words().isEmpty())
        return;
    if (!m_tied) {
        // Once per tree, not per choice.
        m_nodes.clear();
        const AdvisedSettings advised(device, session.words());
        bool settingAdvised = false;
        session.tree().forEach([&](TreeNode *node) {
            if (node->level() == 2) {
                settingAdvised = advised.contains(node->text);
            } else if (node->level() == 3 && settingAdvised) {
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
