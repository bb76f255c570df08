#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// A sandbox for running the updater: a program folder (its working folder), a download folder, a
// home with a documents folder, a temporary folder and the record file of the test program.
class UpdaterSandbox {
public:
    UpdaterSandbox();
    bool isValid() const { return m_root.isValid(); }

    QString root() const { return m_root.path(); }
    QString programDir() const { return root() + QStringLiteral("/prog"); }
    QString downloadDir() const { return root() + QStringLiteral("/dl"); }
    QString documentsDir() const { return root() + QStringLiteral("/home/Documents"); }
    QString tempDir() const { return root() + QStringLiteral("/tmp"); }
    QString recordPath() const { return root() + QStringLiteral("/record.txt"); }

    QProcessEnvironment environment() const;

    // Runs wusetup in the program folder and waits for it; the exit code, or -1 when it crashed.
    int runUpdater(const QStringList &args) const;

    // The log lines with their times replaced by "T".
    QStringList logLines(const QString &name = QStringLiteral("WUPDATE.LOG")) const;
    // The starts of the test program: each one "name|arg|arg...".
    QStringList recordedStarts() const;

    static void writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_root;
};

// Readable values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    for (const QString &text : list)
        *os << "\n    \"" << text.toStdString() << '"';
}

// The process number of a process that has already ended.
qint64 endedProcessId();
