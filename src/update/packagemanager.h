#pragma once

#include <QString>

// Copies of the program that the system's package manager installed, and therefore updates.
namespace PackageManager {

// Whether the program folder belongs to the package manager: dpkg knows the program file in it
// (or, without that file, the folder), or the folder lies under /usr where this user may not
// write.
bool ownsProgramFolder(const QString &folder, const QString &programName);

// What the update commands say instead of updating such a copy.
QString updatedBySystemText();

} // namespace PackageManager
