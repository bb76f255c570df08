#pragma once

#include <QString>
#include <QStringList>

// What generation writes to: the editor pane's line operations and its lexer choice.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void clearLines() = 0;
    virtual void appendLine(const QString &line) = 0;
    // Switches the pane's highlighting to the library lexer of that name ("Tessel", "MPASM").
    virtual void setLexerByName(const QString &name) = 0;
};

// The pane as a plain list of lines, with the lexer the run chose last (empty: none).
class LineListSink : public OutputSink {
public:
    QStringList lines;
    QString lexer;

    void clearLines() override { lines.clear(); }
    void appendLine(const QString &line) override { lines.append(line); }
    void setLexerByName(const QString &name) override { lexer = name; }
};
