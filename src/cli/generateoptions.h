#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class ConfigDocument;

// The output and tree options that generate takes (--style, --dialect, --lines, --headers,
// --tessel3, --verify, --comments, --column, --choose, --unselect, --errors, --show-lexer), in
// command-line order. One table in the source file says what each takes and does; parsing, checking, applying
// and the usage text all read it.
class GenerateOptions {
public:
    // What print() adds to the pane's lines.
    struct Printing {
        bool errors = false; // the error pane lines the run added, on stderr
        bool lexer = false;  // the pane's lexer, on stderr
    };
    struct Option;

    // The options with the values they take, as the usage text lists them ("--style new|old|c",
    // "--headers/--tessel3/--verify/--comments on|off", ..., "--errors").
    static QStringList usage();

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
        const Option *option;
        QString value;
    };

    std::vector<Action> m_actions;
    Printing m_printing;
};
