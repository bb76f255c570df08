/*
 * Turns severities into their text names and tells whether any finding in a list is an error.
 */
#include "finding.h"

#include <algorithm>

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        // Note breaks out so that the return after the switch also covers values outside the enum.
        break;
    }
    return QStringLiteral("note");
}

bool hasErrors(const QList<Finding> &findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return f.severity == Severity::Error; });
}
