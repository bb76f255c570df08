#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class ConfigDocument;

// The output and tree options that generate takes (--style, --lines, --headers, --tessel3,
// --verify, --comments, --column, --choose, --unselect, --errors, --show-lexer), in command-line
// order.
class GenerateOptions {
public:
    // Takes args[i] (and its value, advancing i) when it is one of these options; false when it is
    // not. Throws UsageError for a missing or malformed value, so nothing is loaded before the
    // whole command line has been checked.
    bool take(const QStringList &args, qsizetype &i);

    // The command line of a command that takes one MCU name and these options: returns the name.
    // Throws UsageError, naming `command`, for anything else.
    QString takeMcuCommandLine(const QStringList &args, const QString &command);

    // Applies the actions in order; prints the reason and returns false when a --choose or
    // --unselect names nothing.
    bool apply(ConfigDocument &document) const;

    // Prints the pane's lines, then, as asked, the new error pane lines and the lexer on stderr.
    void print(const ConfigDocument &document) const;

private:
    struct Action {
        QString option;
        QString value;
    };
    bool applyOne(const Action &a, ConfigDocument &document) const;

    std::vector<Action> m_actions;
    bool m_printErrors = false;
    bool m_showLexer = false;
};
