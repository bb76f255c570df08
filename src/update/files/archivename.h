#pragma once

#include <QString>

#include <optional>

// Names taken from archives decide where files are written, so each is checked before anything is.

// The path below the target folder for a member name stored in an archive ("SUB\FILE.TXT" gives
// "SUB/FILE.TXT"), or nothing when the name is empty, absolute (a leading separator or a drive
// letter) or has a ".." part; *reason then says which.
std::optional<QString> memberPathBelow(const QString &storedName, QString *reason = nullptr);

// True for a name that is a single file name: not empty, not "." or "..", no separator.
bool isPlainFileName(const QString &name);

// True when path, once links are resolved, lies inside folder (both must exist).
bool isInsideFolder(const QString &folder, const QString &path);

// Creates the folder relativeFolder ('/'-separated) below base one part at a time, refusing to go
// through a part that is not a folder or that leads (by a link) out of base, so that nothing is
// created outside it. base must exist.
bool makeFolderBelow(const QString &base, const QString &relativeFolder, QString *error = nullptr);
