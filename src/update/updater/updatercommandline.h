#pragma once

#include <QString>
#include <QStringList>

// What the program hands to the updater on its command line.
struct UpdaterCall {
    qint64 processId = 0;
    bool logging = false;
    // Program to start again (absolute, or relative to the current folder); empty = "null".
    QString program;
    // Its parameter; a single blank stands for none.
    QString parameter = QStringLiteral(" ");
    QString downloadFolder;
    // Blank-separated component names, passed on unchanged.
    QString components;
};

// The command line text: process number, " L " or " X ", the program (quoted when it holds a
// blank) or "null", a blank, the parameter (quoted when it holds a blank), the download folder in
// quotes, then the components.
QString updaterCommandLine(const UpdaterCall &call, const QString &currentFolder);

// Splits a command line into arguments: blanks separate, double quotes group (and are dropped),
// so "\" \"" gives a single blank. This is how the updater's argument list is made from the text
// above, since the updater is started without a shell.
QStringList splitCommandLine(const QString &commandLine);
