#pragma once

#include <QDateTime>
#include <QString>

// The update log: one file name for the whole process, shared by every update component.
namespace UpdateLog {

// "WUPDATE.LOG" until set.
QString fileName();
void setFileName(const QString &name);

// The file a log name stands for: the name itself when it holds '\', '/' or ':', otherwise that
// name in the documents folder.
QString resolve(const QString &name, const QString &documentsFolder);

// Appends one line (opened, written, closed); a line that cannot be written is dropped.
void addToLog(const QString &line, const QString &documentsFolder);

// "12/03/2014 10:15:02 : [926] Update control file found (Status:3) (Error:0)"
QString formatLine(const QDateTime &when, int number, const QString &text, int status, int error);

} // namespace UpdateLog
