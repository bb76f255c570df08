/*
 * Parses, checks, applies and prints the generate-style options, all driven by one table of Option
 * rows. take() looks an argument up by name. A Switch sets its Printing flag at once; any other
 * option has its value checked and is queued as an Action. apply() later runs the queued actions
 * on a loaded document in command-line order and stops at the first one that fails. usage() builds
 * the help entries from the same table, so a new row appears in parsing and in help together.
 */
#include "generateoptions.h"

#include "clicommands.h"
#include "configdocument.h"
#include "optionbyname.h"
#include "treenode.h"

#include <QRegularExpression>
#include <limits>

namespace {

// Any integer; the document clamps it to the column range as the spin box does.
int parseColumn(const QString &text)
{
    // Anchored at both ends, so "12abc", "1.5" and "" are rejected instead of partly read.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        throw UsageError{QStringLiteral("--column takes an integer")};
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // The pattern has already ensured a signed run of digits, so toLongLong fails only when the
    // number overflows 64 bits. The sign then picks the end: "-99999999999999999999" gives the
    // lowest int.
    if (!ok) // beyond 64 bits
        return text.startsWith(QLatin1Char('-')) ? lowest : highest;
    // An in-range 64-bit value is clamped to int, so "5000000000" becomes 2147483647. The document
    // then clamps that to its own column range.
    return static_cast<int>(qBound(qlonglong(lowest), value, qlonglong(highest)));
}

// SETTING=OPTION, split at the first "=": the option's whole text in the tree or its CONFIG name.
TreeNode *findOption(const Tree &tree, const QString &value)
{
    // Split at the first "=", so "A=B=C" gives setting "A" and option "B=C". check() has already
    // rejected values with no "=".
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    const OptionByName found = findOptionByName(tree, value.left(eq), value.mid(eq + 1));
    if (!found.option)
        printErr(found.error);
    return found.option;
}

bool isOn(const QString &value)
{
    return value == QLatin1String("on");
}

} // namespace

struct GenerateOptions::Option {
    enum Kind {
        Switch,        // no value: sets `printing`
        Choice,        // one of the words of `values` ("on|off")
        Integer,       // any integer
        SettingOption, // SETTING=OPTION
    };
    const char *name;
    Kind kind;
    // For a Choice, check() splits this text on "|" to get the allowed words. usage() compares it
    // between neighbouring rows to decide which rows share one entry.
    const char *values; // the value as the usage text names it
    // Applies a checked value; false, after printing why, when it names nothing in the tree.
    bool (*apply)(ConfigDocument &document, const QString &value);
    bool Printing::*printing;

    // Throws UsageError for a value this option does not take.
    void check(const QString &value) const
    {
        const QString option = QLatin1String(name);
        switch (kind) {
        case Choice: {
            // "on|off" gives ["on", "off"]. The comparison is case-sensitive, so "ON" is rejected.
            const QStringList words = QString::fromLatin1(values).split(QLatin1Char('|'));
            if (!words.contains(value))
                throw UsageError{
                    QStringLiteral("%1 takes %2").arg(option, words.join(QLatin1String(" or ")))};
            break;
        }
        case Integer:
            // Called only for its throw; the result is discarded, and the value is parsed again
            // when the action is applied.
            parseColumn(value);
            break;
        case SettingOption:
            if (!value.contains(QLatin1Char('=')))
                throw UsageError{QStringLiteral("%1 takes %2").arg(option, QLatin1String(values))};
            break;
        case Switch:
            break;
        }
    }
};

namespace {

using Option = GenerateOptions::Option;

// In the order the usage text lists them; neighbours that take the same value share one entry
// there ("--headers/--tessel3 on|off").
const Option options[] = {
    {"--style", Option::Choice, "new|old|c",
     [](ConfigDocument &d, const QString &v) {
         // The value was checked against "new|old|c" when it was taken, so anything other than
         // "old" or "c" here is "new".
         d.setStyle(v == QLatin1String("old") ? OutputStyle::Old
                    : v == QLatin1String("c") ? OutputStyle::C
                                              : OutputStyle::New);
         return true;
     },
     nullptr},
    {"--dialect", Option::Choice, "mpasm|pic-as",
     [](ConfigDocument &d, const QString &v) {
         d.setDialect(v == QLatin1String("pic-as") ? AssemblerDialect::PicAs
                                                   : AssemblerDialect::Mpasm);
         return true;
     },
     nullptr},
    {"--lines", Option::Choice, "one|long",
     [](ConfigDocument &d, const QString &v) {
         d.setLongLines(v == QLatin1String("long"));
         return true;
     },
     nullptr},
    {"--headers", Option::Choice, "on|off",
     [](ConfigDocument &d, const QString &v) {
         d.setHeaders(isOn(v));
         return true;
     },
     nullptr},
    {"--tessel3", Option::Choice, "on|off",
     [](ConfigDocument &d, const QString &v) {
         d.setTessel3(isOn(v));
         return true;
     },
     nullptr},
    {"--verify", Option::Choice, "on|off",
     [](ConfigDocument &d, const QString &v) {
         d.setVerifyMcu(isOn(v));
         return true;
     },
     nullptr},
    {"--comments", Option::Choice, "on|off",
     [](ConfigDocument &d, const QString &v) {
         d.setComments(isOn(v));
         return true;
     },
     nullptr},
    {"--column", Option::Integer, "N",
     [](ConfigDocument &d, const QString &v) {
         d.setCommentColumn(parseColumn(v));
         return true;
     },
     nullptr},
    {"--choose", Option::SettingOption, "SETTING=OPTION",
     [](ConfigDocument &d, const QString &v) {
         // When nothing matches, findOption has already printed the reason, so returning false
         // only stops apply().
         TreeNode *node = findOption(d.session().tree(), v);
         if (node)
             d.chooseOption(node);
         return node != nullptr;
     },
     nullptr},
    {"--unselect", Option::SettingOption, "SETTING=OPTION",
     [](ConfigDocument &d, const QString &v) {
         TreeNode *node = findOption(d.session().tree(), v);
         if (node)
             d.unselect(node);
         return node != nullptr;
     },
     nullptr},
    {"--errors", Option::Switch, "", nullptr, &GenerateOptions::Printing::errors},
    {"--show-lexer", Option::Switch, "", nullptr, &GenerateOptions::Printing::lexer},
};

const Option *optionNamed(const QString &name)
{
    for (const Option &o : options) {
        if (name == QLatin1String(o.name))
            return &o;
    }
    return nullptr;
}

} // namespace

QStringList GenerateOptions::usage()
{
    QStringList entries;
    QString names;
    for (size_t i = 0; i < std::size(options); ++i) {
        const Option &o = options[i];
        names += (names.isEmpty() ? QString() : QStringLiteral("/")) + QLatin1String(o.name);
        // Names accumulate while the next row takes the same value text. For example, --headers,
        // --tessel3, --verify and --comments all take "on|off" and become
        // "--headers/--tessel3/--verify/--comments on|off". Switch rows always stand alone.
        const bool shared = i + 1 < std::size(options) && o.kind != Option::Switch &&
                            qstrcmp(options[i + 1].values, o.values) == 0;
        if (shared)
            continue;
        entries.append(
            o.kind == Option::Switch ? names : names + QLatin1Char(' ') + QLatin1String(o.values));
        names.clear();
    }
    return entries;
}

bool GenerateOptions::take(const QStringList &args, qsizetype &i)
{
    const Option *option = optionNamed(args[i]);
    if (!option)
        return false;
    if (option->kind == Option::Switch) {
        m_printing.*option->printing = true;
        return true;
    }
    // A value missing at the end of the arguments throws before anything is queued.
    if (i + 1 >= args.size())
        throw UsageError{QStringLiteral("%1 needs a value").arg(args[i])};
    // The next argument is taken as the value even if it starts with "--". So "--style --dialect"
    // reports that --style takes new or old or c.
    const QString &value = args[++i];
    option->check(value);
    // The Action points into the static table, which lives for the whole run.
    m_actions.push_back({option, value});
    return true;
}

QString GenerateOptions::takeMcuCommandLine(const QStringList &args, const QString &command)
{
    QString mcu;
    bool haveMcu = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // take() advances i past any value it consumes, so the loop's ++i reaches the next unread
        // argument.
        if (take(args, i))
            continue;
        // Tested only after take(), so this catches only names outside the table. Any argument
        // without "--", such as "-", is taken as the MCU name.
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unknown %1 option \"%2\"").arg(command, arg)};
        if (haveMcu)
            throw UsageError{QStringLiteral("%1 takes one MCU name").arg(command)};
        mcu = arg;
        haveMcu = true;
    }
    if (!haveMcu)
        throw UsageError{QStringLiteral("%1 needs an MCU name").arg(command)};
    return mcu;
}

bool GenerateOptions::apply(ConfigDocument &document) const
{
    for (const Action &a : m_actions) {
        // Actions before the failing one stay applied to the document; the callers then return
        // without printing.
        if (!a.option->apply(document, a.value))
            return false;
    }
    return true;
}

void GenerateOptions::print(const ConfigDocument &document) const
{
    for (const QString &line : document.lines())
        printOut(line);
    if (m_printing.errors) {
        for (const QString &line : document.lastErrorLines())
            printErr(line);
    }
    if (m_printing.lexer)
        printErr(QStringLiteral("lexer\t") + document.lexer());
}
