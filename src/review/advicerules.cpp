/*
 * Parses the advice table into rules. Each line that is neither blank nor a "#" comment splits at
 * "|" into five fields, and the first field splits again at "&" into the setting patterns and any
 * "SETTING=OPTIONS" conditions. Pattern lists become NamePatterns: case-insensitive wildcard
 * expressions sorted into included and excluded. An error from a line is raised again with the
 * source and line, and the built-in table is read from the program's resources and parsed once.
 */
#include "advicerules.h"

#include "configtext.h"
#include "devicelibrary.h"
#include "orvexerror.h"

#include <QFile>
#include <optional>

namespace {

QRegularExpression wildcard(QStringView pattern)
{
    // The expression is anchored at both ends, so "CP[0-7]" matches "CP3" but not "CP30".
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern.toString()),
                              QRegularExpression::CaseInsensitiveOption);
}

bool anyMatches(const QList<QRegularExpression> &patterns, QStringView name)
{
    for (const QRegularExpression &p : patterns) {
        if (p.match(name.toString()).hasMatch())
            return true;
    }
    return false;
}

std::optional<Severity> severityNamed(QStringView name)
{
    for (Severity s : {Severity::Note, Severity::Warning, Severity::Error}) {
        // Compared as written, with no case folding, against the name of each of the three
        // severities.
        if (name == severityName(s))
            return s;
    }
    return std::nullopt;
}

// "LVP=OFF": a setting pattern list and an option pattern list, split at the first "=".
AdviceCondition condition(QStringView text)
{
    // Only the first "=" splits: "LVP=OFF" gives settings "LVP" and options "OFF"; an empty side
    // throws from NamePatterns::parse.
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        throw OrvexError(QStringLiteral("a condition \"%1\" without \"=\"").arg(text.trimmed()));
    return {NamePatterns::parse(text.left(equals)), NamePatterns::parse(text.mid(equals + 1))};
}

AdviceRule rule(QStringView line)
{
    // Exactly five fields, so a sentence cannot hold a "|". In "WDTE & LVP=OFF | ON | 18F* |
    // warning | ..." the first field gives settings "WDTE" and one condition.
    const QList<QStringView> fields = line.split(u'|');
    if (fields.size() != 5)
        throw OrvexError(QStringLiteral("%1 fields where a rule has 5").arg(fields.size()));
    AdviceRule r;
    const QList<QStringView> settingParts = fields[0].split(u'&');
    r.settings = NamePatterns::parse(settingParts.first());
    for (qsizetype i = 1; i < settingParts.size(); ++i)
        r.conditions.append(condition(settingParts[i]));
    r.options = NamePatterns::parse(fields[1]);
    r.devices = NamePatterns::parse(fields[2]);
    const std::optional<Severity> severity = severityNamed(fields[3].trimmed());
    if (!severity)
        throw OrvexError(QStringLiteral("unknown severity \"%1\" (error, warning or note)")
                             .arg(fields[3].trimmed()));
    r.severity = *severity;
    // One line of output each: a tab would break the columns orvex-cli prints.
    r.sentence = fields[4].toString().simplified();
    if (r.sentence.isEmpty())
        throw OrvexError(QStringLiteral("a rule without its sentence"));
    return r;
}

} // namespace

NamePatterns NamePatterns::parse(QStringView text)
{
    NamePatterns patterns;
    // Any whitespace separates patterns; a lone "!" leaves an empty pattern and throws.
    const QStringList words = text.toString().simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const bool exclude = word.startsWith(u'!');
        const QStringView pattern = exclude ? QStringView(word).mid(1) : QStringView(word);
        const QRegularExpression expression = wildcard(pattern);
        if (pattern.isEmpty() || !expression.isValid())
            throw OrvexError(QStringLiteral("\"%1\" is no name pattern").arg(word));
        (exclude ? patterns.m_exclude : patterns.m_include).append(expression);
    }
    if (patterns.m_include.isEmpty() && patterns.m_exclude.isEmpty())
        throw OrvexError(QStringLiteral("an empty name pattern"));
    return patterns;
}

bool NamePatterns::matches(QStringView name) const
{
    // An exclusion beats any inclusion; with no inclusions, every name not excluded matches.
    if (anyMatches(m_exclude, name))
        return false;
    return m_include.isEmpty() || anyMatches(m_include, name);
}

bool NamePatterns::matches(const QStringList &names) const
{
    // One excluded name rejects the whole list even when another is included: {"18F", "18F47Q43"}
    // against "18F* !18F47Q43" gives false.
    bool included = m_include.isEmpty();
    for (const QString &name : names) {
        if (anyMatches(m_exclude, name))
            return false;
        included = included || anyMatches(m_include, name);
    }
    return included;
}

AdviceRules AdviceRules::parse(QStringView text, const QString &source)
{
    AdviceRules table;
    // Counts blank and comment lines too, so a message names the file's own line; splitting is at
    // LF only and trimming drops the CR of a CR LF ending.
    int lineNumber = 0;
    for (QStringView line : text.split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            AdviceRule r = rule(line);
            r.line = lineNumber;
            table.m_rules.append(std::move(r));
        } catch (const OrvexError &e) {
            // Reads "<source>, line <number>: <what>", keeping the inner message.
            throw OrvexError(
                QStringLiteral("%1, line %2: %3").arg(source).arg(lineNumber).arg(e.message()));
        }
    }
    return table;
}

QString AdviceRules::builtInText()
{
    QFile file(QStringLiteral(":/review/advice.rules"));
    if (!file.open(QIODevice::ReadOnly))
        throw OrvexError(QStringLiteral("The advice table is missing from the program."));
    return QString::fromUtf8(file.readAll());
}

const AdviceRules &AdviceRules::builtIn()
{
    // Read once; the table's own test fails the build's tests on a malformed line, and a
    // program built from one reports it where the advice is asked for.
    static const AdviceRules table = parse(builtInText(), QStringLiteral("advice.rules"));
    return table;
}

bool AdviceRule::appliesTo(const QString &device) const
{
    // The name is normalized first and offered with its library family, so a device pattern may
    // match or exclude either.
    const QString name = normalizedDeviceName(device);
    return devices.matches(QStringList{DeviceLibrary::family(name), name});
}
