// orvex-cli migrate: carries the choices made for one device to another by setting and option
// name, prints the new device's text and reports on stderr what carried, what the new device lacks
// and which of its settings no choice reached.

#include "choicecarrier.h"
#include "clicommands.h"
#include "clidevice.h"
#include "configimport.h"
#include "generateoptions.h"
#include "orvexerror.h"

namespace {

QString assignment(const NamedChoice &choice)
{
    return choice.setting + QLatin1Char('=') + choice.option;
}

// Report lines, one per entry: "carried<TAB>OLD<TAB>NEW", "missing<TAB>OLD<TAB>REASON",
// "unset<TAB>SETTING", each choice written SETTING=OPTION.
void printReport(const CarryReport &report)
{
    for (const CarriedChoice &c : report.carried)
        printErr(QStringLiteral("carried\t%1\t%2").arg(assignment(c.from), assignment(c.to)));
    for (const LostChoice &l : report.lost)
        printErr(QStringLiteral("missing\t%1\t%2").arg(assignment(l.choice), l.reason));
    for (const QString &setting : report.unset)
        printErr(QStringLiteral("unset\t") + setting);
}

QString mcuValue(const QStringList &args, qsizetype &i)
{
    if (i + 1 >= args.size() || args[i + 1].isEmpty())
        throw UsageError{QStringLiteral("%1 needs an MCU name").arg(args[i])};
    return args[++i];
}

} // namespace

int runMigrate(const QStringList &args)
{
    QString to;
    QString from;
    QString path;
    bool havePath = false;
    GenerateOptions sourceOptions; // --choose/--unselect: the old device's choices
    GenerateOptions outputOptions; // the rest: how the new device's text is written
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--choose") || arg == QLatin1String("--unselect")) {
            sourceOptions.take(args, i);
        } else if (outputOptions.take(args, i)) {
            continue;
        } else if (arg == QLatin1String("--to")) {
            to = mcuValue(args, i);
        } else if (arg == QLatin1String("--from")) {
            from = mcuValue(args, i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("unknown migrate option \"%1\"").arg(arg)};
        } else if (havePath) {
            throw UsageError{QStringLiteral("migrate takes one file")};
        } else {
            path = arg;
            havePath = true;
        }
    }
    if (to.isEmpty())
        throw UsageError{QStringLiteral("migrate needs --to MCU")};
    // Without --from the choices are read as import reads them, from standard input when no file
    // is named.
    const bool fromText = havePath || from.isEmpty();
    if (!havePath)
        path = QStringLiteral("-");

    CliDevice source;
    ConfigImport imported;
    QByteArray bytes;
    if (fromText) {
        if (!importCliFile(source, path, from, bytes, imported))
            return ExitFailure;
    } else if (!source.load(from)) {
        return ExitFailure;
    }
    if (!sourceOptions.apply(source.document))
        return ExitFailure;

    CliDevice target;
    CarryReport report;
    try {
        report = carryChoices(source.document.session().tree(), target.document, to);
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitFailure;
    }
    if (!outputOptions.apply(target.document))
        return ExitFailure;

    outputOptions.print(target.document);
    for (const UnmatchedItem &item : imported.match.unmatched)
        printErr(QStringLiteral("unread\t") + unmatchedLine(item));
    printReport(report);
    return imported.match.unmatched.isEmpty() && report.lost.isEmpty() ? ExitOk : ExitFailure;
}
