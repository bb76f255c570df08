#pragma once

#include "updaterlog.h"

#include <QString>
#include <QStringList>

// The separate updater: waits for the program to end, puts the downloaded components into the
// program folder (its current folder) and starts the program again.
class Updater {
public:
    // The arguments after the program name; the result is the exit code.
    int run(const QStringList &args);

private:
    void processComponent(const QString &name, const QString &sourceFolder,
                          const QString &targetFolder, int infDepth);
    void copyNewFile(const QString &name, const QString &sourceFolder, const QString &targetFolder);
    void processList(const QString &name, const QString &sourceFolder, int infDepth);
    void extractCabinetFile(const QString &name, const QString &sourceFolder,
                            const QString &targetFolder);
    void executeFile(const QString &name, const QString &sourceFolder, const QString &targetFolder);
    void expandFile(const QString &name, const QString &sourceFolder, const QString &targetFolder);
    void restartProgram(const QString &program, const QString &parameter);

    // The folder a target text of a component list names (relative ones below the program
    // folder), or empty when it is refused: a drive letter names nothing here.
    QString listTargetFolder(const QString &target, bool *refused) const;

    UpdaterLog m_log;
    QString m_programFolder;
};

// Exit codes of the updater.
enum UpdaterExit { UpdaterOk = 0, UpdaterBadArguments = 2 };
