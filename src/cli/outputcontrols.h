#pragma once

#include "clidevice.h"
#include "outputoptions.h"
#include "outputsink.h"

#include <QString>
#include <QStringList>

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
