/*
 * Builds the command-line text the program hands to the updater and splits such text back into
 * arguments. updaterCommandLine quotes the program and the parameter only when they hold a blank,
 * and splitCommandLine drops those quotes again, so a value with blanks comes back as one
 * argument.
 */
#include "updatercommandline.h"

namespace {

// A text without blanks is returned as is, so it splits back unchanged.
QString quotedWhenBlank(const QString &text)
{
    return text.contains(QLatin1Char(' ')) ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

} // namespace

QString updaterCommandLine(const UpdaterCall &call, const QString &currentFolder)
{
    // The word "null" fills the program's place when nothing is to be restarted, so the later
    // arguments keep their positions.
    QString program = QStringLiteral("null");
    if (!call.program.isEmpty()) {
        // An absolute path stands as it is; a bare name lies in the current folder.
        program = call.program.startsWith(QLatin1Char('/'))
                      ? call.program
                      : currentFolder + QLatin1Char('/') + call.program;
        program = quotedWhenBlank(program);
    }
    // An empty parameter would shift the download folder into its place.
    const QString parameter = call.parameter.isEmpty() ? QStringLiteral(" ") : call.parameter;
    // Example: process 42, logging on, program "/opt/a b/app", parameter " ", download folder
    // "/tmp/dl" and components "x y" give 42 L "/opt/a b/app" " " "/tmp/dl" x y, which splits into
    // 42, L, /opt/a b/app, a single blank, /tmp/dl, x and y.
    return QString::number(call.processId) +
           (call.logging ? QStringLiteral(" L ") : QStringLiteral(" X ")) + program +
           QLatin1Char(' ') + quotedWhenBlank(parameter) + QStringLiteral(" \"") +
           call.downloadFolder + QStringLiteral("\" ") + call.components;
}

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList args;
    QString current;
    bool inQuotes = false;
    // A quoted empty pair still sets haveArg and yields an empty argument, while a run of blanks
    // yields none.
    bool haveArg = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            // Quotes only toggle and do not nest, so an unmatched quote keeps the rest of the
            // text, blanks included, in one argument.
            inQuotes = !inQuotes;
            haveArg = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (haveArg)
                args.append(current);
            current.clear();
            haveArg = false;
        } else {
            current += c;
            haveArg = true;
        }
    }
    // Flushes the last argument, which no trailing blank ended.
    if (haveArg)
        args.append(current);
    return args;
}
