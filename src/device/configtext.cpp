#include "configtext.h"

#include "assemblernumber.h"
#include "textfile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// The symbol stays both as the reported text and as the value. The name is left empty, and the
// caller sets any number.
ConfigTextValue oldStyleItem(int line, const QString &operand)
{
    ConfigTextValue item;
    item.line = line;
    item.text = operand;
    item.oldStyle = true;
    item.value = operand;
    return item;
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// '?' is accepted after the first character, as in the assignment pattern of readAssignment.
bool isIdentifier(QStringView text)
{
    if (text.isEmpty() || !isIdentifierStart(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('?');
    });
}

// Written as a number (123, .123, 0x7F, 7Fh, H'7F', B'0101', D'12', O'17', A'c'), whether or not
// its digits are good.
bool looksLikeNumber(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // A leading digit or dot decides: "7Fh" is a number. "FFh" is not; it has neither a leading
    // digit nor a quote, so it is later read as a symbol. "H'7F'" passes the second test because
    // of its radix letter and quote.
    if (first.isDigit() || first == QLatin1Char('.'))
        return true;
    return text.size() >= 3 && text[1] == QLatin1Char('\'') &&
           QStringView(u"HhBbDdOoAaQq").contains(first);
}

// The line without its comment: everything from the first ";" outside double quotes.
QStringView withoutComment(QStringView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Each double quote toggles the quoted state, so a ';' inside "..." is kept: __PROCESSOR__
        // = "a;b" stays whole.
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (line[i] == QLatin1Char(';') && !quoted)
            return line.left(i);
    }
    return line;
}

struct Statement {
    int line = 0;
    QString raw;
    QString keyword; // first word, upper case
    QString rest;    // after the first word, trimmed
    QString code;    // the whole line without comment, trimmed
};

Statement statement(int number, const QString &raw)
{
    Statement s;
    s.line = number;
    s.raw = raw;
    QString code = withoutComment(raw).trimmed().toString();
    // Inline assembler in BASIC programs: "@ __config _XT_OSC & _WDT_OFF".
    if (code.startsWith(QLatin1Char('@')))
        code = code.mid(1).trimmed();
    s.code = code;
    // The keyword runs up to the first blank: "__config _XT_OSC & _WDT_OFF" gives "__CONFIG" and
    // "_XT_OSC & _WDT_OFF". "#include<p18f4550.inc>" is one word, which readDeviceMention handles
    // with startsWith.
    qsizetype end = 0;
    while (end < code.size() && !code[end].isSpace())
        ++end;
    s.keyword = code.left(end).toUpper();
    s.rest = code.mid(end).trimmed();
    return s;
}

// "VAR = expr" or "VAR &= expr".
struct Assignment {
    QString variable;
    bool append = false;
    QString expression;
};

bool readAssignment(const QString &code, Assignment &out)
{
    // (?!=) keeps comparisons out: "cfg == 3" does not match. "cfg &= _WDT_OFF" gives CFG, append,
    // "_WDT_OFF".
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_?]*)\\s*(&?)=(?!=)(.*)$"));
    const QRegularExpressionMatch m = pattern.match(code);
    if (!m.hasMatch())
        return false;
    out.variable = m.captured(1).toUpper();
    out.append = !m.captured(2).isEmpty();
    out.expression = m.captured(3).trimmed();
    return true;
}

// Grouping does not change which symbols an expression names: "(_A & _B)" names _A and _B.
QString withoutParentheses(QString operand)
{
    // Every parenthesis is removed, balanced or not.
    operand.remove(QLatin1Char('('));
    operand.remove(QLatin1Char(')'));
    return operand.trimmed();
}

// A C integer constant: 0x1F, 0b101, 017, 31, with an optional u or l suffix.
std::optional<quint32> cNumber(QStringView text)
{
    // Suffixes come off first: "31UL" becomes "31". A leading digit is required, so a symbol never
    // reaches parsing.
    while (!text.isEmpty() && QStringView(u"uUlL").contains(text.back()))
        text.chop(1);
    if (text.isEmpty() || !text.front().isDigit())
        return std::nullopt;
    const auto quoted = [](char16_t radix, QStringView digits) {
        return parseAssemblerNumber(QString(QChar(radix)) + u'\'' + digits.toString() + u'\'');
    };
    // The C form is turned into the quoted assembler form and parsed there: "0x1F" gives H'1F',
    // "0b101" gives B'101' and "017" gives O'17'. A lone "0" is too short for this test and is
    // read as D'0'.
    if (text.size() > 1 && text[0] == u'0') {
        const QChar second = text[1].toLower();
        if (second == u'x')
            return quoted(u'H', text.sliced(2));
        if (second == u'b')
            return quoted(u'B', text.sliced(2));
        return quoted(u'O', text.sliced(1));
    }
    return quoted(u'D', text);
}

QStringList operandsOf(const QString &expression)
{
    QStringList operands;
    // Splitting is on '&' only. An empty part, such as the one between "&&", is kept, and
    // readOperand later reports it as "no symbol".
    for (const QString &part : expression.split(QLatin1Char('&')))
        operands.append(withoutParentheses(part));
    return operands;
}

class Reader {
public:
    ConfigTextReading result;

    void read(QStringView text)
    {
        const QStringList lines = TextFile::splitLines(text);
        QList<Statement> statements;
        statements.reserve(lines.size());
        // Line numbers start at 1.
        for (qsizetype i = 0; i < lines.size(); ++i)
            statements.append(statement(static_cast<int>(i + 1), lines[i]));

        // The full set must be known before the second pass, because a variable's assignment
        // usually comes before the __CONFIG that makes it a cfg variable.
        findVariables(statements);
        for (const Statement &s : std::as_const(statements)) {
            // Radix changes apply only to the lines after them, since statements are read in
            // order.
            readDeviceMention(s);
            readRadix(s);
            if (s.keyword == QLatin1String("CONFIG"))
                readNewStyle(s);
            else if (s.keyword == QLatin1String("__CONFIG"))
                readOldStyle(s);
            else if (s.keyword.startsWith(QLatin1Char('#')))
                readPragma(s);
            else
                readVariableAssignment(s);
        }
        // These are values of cfg variables assigned after their last __CONFIG use. The hash gives
        // no order, which the sort below puts right.
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            result.values.append(it.value());

        const auto byLine = [](const auto &a, const auto &b) { return a.line < b.line; };
        // Stable sorts keep the values of one line in their written order. Values placed by a
        // __CONFIG carry their assignment's line and move there.
        std::stable_sort(result.values.begin(), result.values.end(), byLine);
        std::stable_sort(result.unmatched.begin(), result.unmatched.end(), byLine);
    }

private:
    // cfg variables: assigned somewhere and used by a __CONFIG directive somewhere. Other
    // assignments belong to the program around the configuration and are not read.
    void findVariables(const QList<Statement> &statements)
    {
        QSet<QString> assigned;
        QSet<QString> used;
        for (const Statement &s : statements) {
            Assignment a;
            if (s.keyword == QLatin1String("__CONFIG")) {
                // Only the part after a comma is the expression: "__CONFIG _CONFIG1, cfg" uses
                // cfg, not _CONFIG1.
                const qsizetype comma = s.rest.indexOf(QLatin1Char(','));
                for (const QString &operand :
                     operandsOf(comma < 0 ? s.rest : s.rest.mid(comma + 1)))
                    if (isIdentifier(operand))
                        used.insert(operand.toUpper());
            } else if (readAssignment(s.code, a)) {
                assigned.insert(a.variable);
            }
        }
        // Example: "cfg = _XT_OSC" together with "__CONFIG cfg" puts CFG in both sets, so it is a
        // cfg variable.
        m_variables = assigned & used;
    }

    void unmatched(int line, const QString &text, ConfigTextProblem problem, const QString &reason)
    {
        result.unmatched.append({line, text, problem, reason});
    }

    void readDeviceMention(const Statement &s)
    {
        static const QRegularExpression header(
            QStringLiteral("^\\s*;-+\\[\\s*(\\S+)\\s+Hardware Configuration"));
        // The header of C and of pic-as assembler sources: "// PIC18F4550 Configuration Bit
        // Settings", "; PIC16F628A Configuration Bit Settings".
        static const QRegularExpression settingsHeader(
            QStringLiteral("^\\s*(?://|;)\\s*(\\S+)\\s+Configuration Bit Settings"));
        static const QRegularExpression processorSymbol(
            QStringLiteral("__PROCESSOR__\\s*=\\s*\"([^\"]*)\""));
        static const QRegularExpression includeFile(QStringLiteral("^p(.+)\\.inc$"),
                                                    QRegularExpression::CaseInsensitiveOption);
        QString name;
        if (const auto m = header.match(s.raw); m.hasMatch()) {
            name = m.captured(1);
        } else if (const auto c = settingsHeader.match(s.raw); c.hasMatch()) {
            name = c.captured(1);
        } else if (s.keyword == QLatin1String("LIST")) {
            // "LIST p=16F628A, r=dec" gives "16F628A"; when a line names p twice, the last one
            // wins.
            for (const QString &option : s.rest.split(QLatin1Char(','))) {
                const qsizetype eq = option.indexOf(QLatin1Char('='));
                if (eq > 0 &&
                    option.left(eq).trimmed().compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
                    name = option.mid(eq + 1).trimmed();
            }
        } else if (s.keyword == QLatin1String("PROCESSOR")) {
            name = s.rest.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        } else if (s.keyword.startsWith(QLatin1String("#INCLUDE")) ||
                   s.keyword == QLatin1String("INCLUDE")) {
            // "#include<p18f4550.inc>" has no blank after the word.
            QString file = s.code.mid(s.keyword.startsWith(QLatin1Char('#')) ? 8 : 7).trimmed();
            if (file.size() >= 2 &&
                (file.front() == QLatin1Char('<') || file.front() == QLatin1Char('"')))
                file = file.mid(1, file.size() - 2);
            file = file.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
            if (const auto m = includeFile.match(file.trimmed()); m.hasMatch())
                name = m.captured(1);
        } else if (const auto m = processorSymbol.match(s.code); m.hasMatch()) {
            name = m.captured(1).trimmed();
        }
        if (!name.isEmpty())
            result.devices.append({s.line, s.raw.trimmed(), name});
    }

    // Bare digits after "LIST r=dec" or "RADIX dec" are decimal, as the assembler reads them.
    void readRadix(const Statement &s)
    {
        if (s.keyword == QLatin1String("RADIX") && !s.rest.isEmpty()) {
            // Bare numbers on later lines are parsed with this radix; until it changes they are
            // hexadecimal.
            m_radix = assemblerRadix(s.rest);
        } else if (s.keyword == QLatin1String("LIST")) {
            for (const QString &option : s.rest.split(QLatin1Char(','))) {
                const qsizetype eq = option.indexOf(QLatin1Char('='));
                if (eq > 0 &&
                    option.left(eq).trimmed().compare(QLatin1String("r"), Qt::CaseInsensitive) == 0)
                    m_radix = assemblerRadix(QStringView(option).sliced(eq + 1));
            }
        }
    }

    void readNewStyle(const Statement &s)
    {
        if (s.rest.isEmpty()) {
            unmatched(s.line, s.code, ConfigTextProblem::Malformed,
                      QStringLiteral("CONFIG names no setting"));
            return;
        }
        readAssignments(s.line, s.rest, Numbers::Assembler);
    }

    // "#pragma config FOSC = HS, WDTE = OFF" in C sources: the same settings as CONFIG.
    void readPragma(const Statement &s)
    {
        static const QRegularExpression pragma(
            QStringLiteral("^#\\s*pragma\\s+config(?:\\s+(.*))?$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression cComment(QStringLiteral("//.*$|/\\*.*?(\\*/|$)"));
        QString code = s.raw.trimmed();
        code.remove(cComment);
        const QRegularExpressionMatch m = pragma.match(code.trimmed());
        if (!m.hasMatch())
            return;
        const QString items = m.captured(1).trimmed();
        if (items.isEmpty()) {
            unmatched(s.line, code.trimmed(), ConfigTextProblem::Malformed,
                      QStringLiteral("#pragma config names no setting"));
            return;
        }
        readAssignments(s.line, items, Numbers::C);
    }

    enum class Numbers { Assembler, C };

    // NAME = VALUE items, each of them or each side possibly quoted as the newer assemblers and
    // compilers document them: "WDTE = OFF", "FEXTOSC" = "ECH".
    void readAssignments(int line, const QString &items, Numbers numbers)
    {
        static const QRegularExpression idLocation(QStringLiteral("^IDLOC[0-9]+$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        QString unquoted = items;
        // Quotes are dropped before splitting, so "FEXTOSC" = "ECH" reads like FEXTOSC = ECH. A
        // comma that was inside quotes still splits the items.
        unquoted.remove(QLatin1Char('"'));
        for (const QString &part : unquoted.split(QLatin1Char(','))) {
            const QString item = part.trimmed();
            // Split at the first '=': "WDTE = OFF" gives WDTE and OFF. A bare "OFF" has no '=' and
            // is reported as malformed.
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? QString() : item.left(eq).trimmed();
            const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
            if (name.isEmpty() || value.isEmpty()) {
                unmatched(line, item, ConfigTextProblem::Malformed,
                          QStringLiteral("not a NAME = VALUE setting"));
                continue;
            }
            if (idLocation.match(name).hasMatch()) {
                unmatched(line, item, ConfigTextProblem::IdLocation,
                          QStringLiteral("ID location, not a configuration setting"));
                continue;
            }
            ConfigTextValue v;
            v.line = line;
            v.text = item;
            v.name = name;
            v.value = value;
            const std::optional<quint32> n =
                numbers == Numbers::C ? cNumber(value) : parseAssemblerNumber(value, m_radix);
            if (n) {
                v.isNumber = true;
                v.number = *n;
                v.wordOnly = numbers == Numbers::Assembler;
            }
            result.values.append(v);
        }
    }

    // One operand of a __CONFIG expression or of a cfg assignment. A symbol or a number is
    // returned for the caller to place; anything else is reported here.
    bool readOperand(int line, const QString &operand, ConfigTextValue &out)
    {
        // A number-like operand that fails the strict parse is reported instead of falling through
        // to the symbol test.
        if (looksLikeNumber(operand)) {
            const std::optional<quint32> number = parseAssemblerNumber(operand, m_radix);
            if (!number) {
                unmatched(line, operand, ConfigTextProblem::Malformed,
                          QStringLiteral("not a number the assembler reads"));
                return false;
            }
            out = oldStyleItem(line, operand);
            out.isNumber = true;
            out.number = *number;
            return true;
        }
        if (!isIdentifier(operand)) {
            unmatched(line, operand, ConfigTextProblem::Malformed,
                      operand.isEmpty() ? QStringLiteral("no symbol")
                                        : QStringLiteral("not a symbol"));
            return false;
        }
        out = oldStyleItem(line, operand);
        return true;
    }

    void readOldStyle(const Statement &s)
    {
        if (s.rest.isEmpty()) {
            unmatched(s.line, s.code, ConfigTextProblem::Malformed,
                      QStringLiteral("__CONFIG names no symbol"));
            return;
        }
        QString registerName;
        std::optional<quint32> registerAddress;
        QString expression = s.rest;
        const qsizetype comma = s.rest.indexOf(QLatin1Char(','));
        // With a comma, the part before it names the register by symbol or address: "__CONFIG
        // _CONFIG1, _XT_OSC & _WDT_OFF". A bad address is reported, yet the operands are still
        // read, without an address.
        if (comma >= 0) {
            const QString address = withoutParentheses(s.rest.left(comma));
            expression = s.rest.mid(comma + 1);
            if (isIdentifier(address)) {
                registerName = address;
            } else if (looksLikeNumber(address)) {
                registerAddress = parseAssemblerNumber(address, m_radix);
                if (!registerAddress)
                    unmatched(s.line, address, ConfigTextProblem::Malformed,
                              QStringLiteral("not a number the assembler reads"));
            } else {
                unmatched(s.line, address, ConfigTextProblem::Malformed,
                          QStringLiteral("not a register name"));
            }
        }
        const auto place = [&](ConfigTextValue &v) {
            v.registerName = registerName;
            // registerLine is the __CONFIG line even for values whose own line is their variable's
            // assignment.
            v.registerLine = s.line;
            v.hasRegisterAddress = registerAddress.has_value();
            v.registerAddress = registerAddress.value_or(0);
            result.values.append(v);
        };
        for (const QString &operand : operandsOf(expression)) {
            const QString key = operand.toUpper();
            if (m_variables.contains(key)) {
                // take empties the variable's pending list, so a second __CONFIG using it without
                // a new assignment places nothing.
                for (ConfigTextValue v : m_pending.take(key))
                    place(v);
                continue;
            }
            ConfigTextValue v;
            if (readOperand(s.line, operand, v))
                place(v);
        }
    }

    void readVariableAssignment(const Statement &s)
    {
        Assignment a;
        if (!readAssignment(s.code, a) || !m_variables.contains(a.variable))
            return;
        // "=" replaces what the variable held; "&=" adds to it.
        if (!a.append)
            m_pending.remove(a.variable);
        for (const QString &operand : operandsOf(a.expression)) {
            ConfigTextValue v;
            if (readOperand(s.line, operand, v))
                m_pending[a.variable].append(v);
        }
    }

    int m_radix = 16;
    QSet<QString> m_variables;
    QHash<QString, QList<ConfigTextValue>> m_pending; // symbols a cfg variable holds, not yet used
};

} // namespace

ConfigTextReading readConfigText(QStringView text)
{
    Reader reader;
    reader.read(text);
    return reader.result;
}

QString normalizedDeviceName(const QString &name)
{
    // Example: "pic 16f628a" becomes "PIC16F628A" and then "16F628A", since a digit follows "PIC".
    // "P18F4550" gives "18F4550", and a name with no digit after the prefix keeps it.
    QString n = name.toUpper();
    n.remove(QRegularExpression(QStringLiteral("\\s+")));
    for (const QLatin1String prefix : {QLatin1String("PIC"), QLatin1String("P")}) {
        if (n.size() > prefix.size() && n.startsWith(prefix) && n[prefix.size()].isDigit())
            return n.mid(prefix.size());
    }
    return n;
}
