#pragma once

#include "finding.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

// Names matched against a list of wildcard patterns ("CP CP[0-7] CPB"), ignoring case; a pattern
// written "!PATTERN" excludes what it matches. A list of exclusions alone matches everything else.
class NamePatterns {
public:
    NamePatterns() = default;
    // Throws OrvexError for an empty list or a pattern that is not one.
    static NamePatterns parse(QStringView text);
    bool matches(QStringView name) const;
    // For a thing known by several names (a device by its family and its name): one of them is
    // included and none excluded.
    bool matches(const QStringList &names) const;

private:
    QList<QRegularExpression> m_include;
    QList<QRegularExpression> m_exclude;
};

// A further setting the rule needs in a given state: "LVP=OFF".
struct AdviceCondition {
    NamePatterns setting;
    NamePatterns option;
};

// One line of the advice table: a setting and option the rule fires on, the devices it applies
// to (families as the device library groups them, "16F", "18LF", or device names, "18F*K80"),
// further settings it needs, its severity and what the choice does.
struct AdviceRule {
    int line = 0;
    NamePatterns settings;
    NamePatterns options;
    NamePatterns devices;
    QList<AdviceCondition> conditions;
    Severity severity = Severity::Note;
    QString sentence;

    // Whether the rule speaks for the device of that name, by its family or its name.
    bool appliesTo(const QString &device) const;
};

// The advice table: data, one rule per line.
class AdviceRules {
public:
    // Lines "SETTINGS [& SETTING=OPTIONS]... | OPTIONS | DEVICES | SEVERITY | SENTENCE"; blank
    // lines and lines starting with "#" are skipped. Throws OrvexError naming `source` and the line
    // of the first malformed rule.
    static AdviceRules parse(QStringView text, const QString &source);
    // The table built into the program.
    static const AdviceRules &builtIn();
    // The built-in table's text.
    static QString builtInText();

    const QList<AdviceRule> &rules() const { return m_rules; }

private:
    QList<AdviceRule> m_rules;
};
