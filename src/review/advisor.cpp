/*
 * Turns a configuration into findings from two sources. From the advice table, the first rule
 * matching a setting's name, chosen option, device and conditions gives one finding for that
 * setting. From each word's illegal combinations come errors wherever the word's value holds one.
 * findings checks every setting and every word; adviceFor applies one choice to a copy and checks
 * only that setting and the combinations touching its bits.
 */
#include "advisor.h"

#include "configwordlink.h"

#include <algorithm>

namespace {

bool conditionHolds(const Configuration &configuration, const AdviceCondition &condition)
{
    // The setting may lie in any word, and one match is enough: "LVP=OFF" holds when any setting
    // named LVP has OFF chosen.
    const QList<ConfigWord> &words = configuration.words().words();
    for (int w = 0; w < words.size(); ++w) {
        for (int s = 0; s < words[w].settings.size(); ++s) {
            if (condition.setting.matches(words[w].settings[s].name) &&
                condition.option.matches(configuration.optionName(w, s)))
                return true;
        }
    }
    return false;
}

// Packs write some combinations as one entry per bit, each with the combination's text
// ("(reg & 0x40) == 0x40" and "(reg & 0x8) == 0x8", both "PWRT and BOD are in conflict"): one
// bit alone cannot be in conflict, so entries of one text over bits apart are one combination.
// Entries over the same bits are alternatives and stay apart.
QList<IllegalBits> combinations(const QList<IllegalBits> &entries)
{
    // Entries of one text with mask 0x40 value 0x40 and mask 0x8 value 0x8 join into mask 0x48
    // value 0x48, while two entries over 0x40 with values 0 and 0x40 stay apart. An entry joins
    // the first earlier one of its text whose bits it does not share.
    QList<IllegalBits> joined;
    for (const IllegalBits &entry : entries) {
        auto same = std::find_if(joined.begin(), joined.end(), [&](const IllegalBits &j) {
            return j.text == entry.text && (j.mask & entry.mask) == 0;
        });
        if (same == joined.end()) {
            joined.append(entry);
        } else {
            same->mask |= entry.mask;
            same->value |= entry.value;
        }
    }
    return joined;
}

QString hex(quint32 value)
{
    // Upper-case digits after a lower-case prefix: 255 gives "0xFF".
    return QLatin1String("0x") + QString::number(value, 16).toUpper();
}

} // namespace

Advisor::Advisor() : m_rules(AdviceRules::builtIn()) {}

Advisor::Advisor(AdviceRules rules) : m_rules(std::move(rules)) {}

QList<Finding> Advisor::findings(const Configuration &configuration) const
{
    QList<Finding> out;
    const QList<ConfigWord> &words = configuration.words().words();
    // Rule findings for all settings come first, then illegal combinations; a mask of all ones
    // lets every combination of each word count.
    for (int w = 0; w < words.size(); ++w) {
        for (int s = 0; s < words[w].settings.size(); ++s)
            addRuleFindings(configuration, w, s, out);
    }
    for (int w = 0; w < words.size(); ++w)
        addIllegalFindings(configuration, w, 0xFFFFFFFF, out);
    return out;
}

QList<Finding> Advisor::adviceFor(const Configuration &configuration,
                                  const ConfigChoice &option) const
{
    QList<Finding> out;
    // Findings describe the state after the choice, taken from a copy; `configuration` is const
    // and stays as it was.
    const Configuration chosen = configuration.with(option);
    addRuleFindings(chosen, option.word, option.setting, out);
    // Only combinations sharing a bit with this setting's mask are reported, so a conflict among
    // other settings is not shown as advice for this one.
    addIllegalFindings(chosen, option.word,
                       configuration.words().words()[option.word].settings[option.setting].mask,
                       out);
    return out;
}

QList<Finding> Advisor::adviceFor(const Configuration &configuration, const TreeNode *option) const
{
    const std::optional<ConfigChoice> choice = wordChoice(configuration.words(), option);
    // An option that wordChoice maps to no choice gets no advice.
    return choice ? adviceFor(configuration, *choice) : QList<Finding>();
}

void Advisor::addRuleFindings(const Configuration &configuration, int word, int setting,
                              QList<Finding> &out) const
{
    const QString &name = configuration.words().words()[word].settings[setting].name;
    const QString option = configuration.optionName(word, setting);
    for (const AdviceRule &rule : m_rules.rules()) {
        if (!rule.settings.matches(name) || !rule.options.matches(option) ||
            !rule.appliesTo(configuration.device()))
            continue;
        // Every condition must hold; once one fails, the rest are not evaluated.
        bool holds = true;
        for (const AdviceCondition &c : rule.conditions)
            holds = holds && conditionHolds(configuration, c);
        if (!holds)
            continue;
        out.append({rule.severity,
                    name,
                    option,
                    rule.sentence,
                    {{word, setting, configuration.optionOf(word, setting)}}});
        // The first matching rule speaks for the setting, so a narrower rule placed above a
        // general one replaces it.
        return;
    }
}

void Advisor::addIllegalFindings(const Configuration &configuration, int word, quint32 fieldMask,
                                 QList<Finding> &out) const
{
    const ConfigWord &w = configuration.words().words()[word];
    const quint32 value = configuration.values()[word];
    for (const IllegalBits &illegal : combinations(w.illegal)) {
        // Mask 0x48 value 0x48 against word value 0xFF gives 0xFF & 0x48 = 0x48, a match; a
        // combination sharing no bit with `fieldMask` is skipped.
        if ((illegal.mask & fieldMask) == 0 || (value & illegal.mask) != illegal.value)
            continue;
        Finding f{Severity::Error, {}, {}, illegal.text, {}};
        QStringList settings;
        QStringList options;
        // Every setting with a bit in the combination is named, joined by commas ("PWRT,BOD"), and
        // its current option is linked as a choice.
        for (int s = 0; s < w.settings.size(); ++s) {
            if ((w.settings[s].mask & illegal.mask) == 0)
                continue;
            settings.append(w.settings[s].name);
            options.append(configuration.optionName(word, s));
            f.choices.append({word, s, configuration.optionOf(word, s)});
        }
        // Bits of fields the device does not offer: the word is all one can name.
        if (settings.isEmpty()) {
            settings.append(w.name);
            options.append(hex(value & illegal.mask));
        }
        f.setting = settings.join(QLatin1Char(','));
        f.option = options.join(QLatin1Char(','));
        if (f.sentence.isEmpty())
            f.sentence = QStringLiteral("The device's maker declares this combination illegal.");
        out.append(f);
    }
}
