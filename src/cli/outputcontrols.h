#pragma once

#include "clidevice.h"
#include "outputoptions.h"
#include "outputsink.h"

#include <QString>
#include <QStringList>
#include <vector>

// The editor pane: its lines and the name of its lexer (the window starts with "Tessel").
class PaneSink : public OutputSink {
public:
    QStringList lines;
    QString lexer = QStringLiteral("Tessel");

    void clearLines() override { lines.clear(); }
    void appendLine(const QString &line) override { lines.append(line); }
    void setLexerByName(const QString &name) override { lexer = name; }
};

// The window's output controls, with the click and change handlers that regenerate. Connects
// itself to the device's session.
class OutputControls {
public:
    OutputControls(CliDevice &device, const QString &mcuName);

    OutputOptions options;
    PaneSink editor;
    QStringList errorPane{QStringLiteral("ErrorsMemo")};
    qsizetype errorsBeforeLastRun = 1;

    void regenerate();
    // A radio button or check box runs its click handler only when its state changes.
    void setOldStyle(bool old);
    void setLongLines(bool longLines);
    void setCheckBox(bool OutputOptions::*box, bool checked);
    void setCommentColumn(int column);

private:
    CliDevice &m_device;
};

// The output and tree options that generate takes (--style, --lines, --headers, --tessel3,
// --verify, --comments, --column, --choose, --unselect, --errors, --show-lexer), in command-line
// order.
class GenerateOptions {
public:
    // Takes args[i] (and its value, advancing i) when it is one of these options; false when it is
    // not. Throws UsageError for a missing or malformed value, so nothing is loaded before the
    // whole command line has been checked.
    bool take(const QStringList &args, qsizetype &i);

    // Applies the actions in order; prints the reason and returns false when a --choose or
    // --unselect names nothing.
    bool apply(OutputControls &controls, ConfigSession &session) const;

    // Prints the pane's lines, then, as asked, the new error pane lines and the lexer on stderr.
    void print(const OutputControls &controls) const;

private:
    struct Action {
        QString option;
        QString value;
    };
    bool applyOne(const Action &a, OutputControls &controls, ConfigSession &session) const;

    std::vector<Action> m_actions;
    bool m_printErrors = false;
    bool m_showLexer = false;
};
