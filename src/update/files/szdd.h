#pragma once

#include "archive.h"

#include <optional>

// SZDD is the LZ format of the old COMPRESS tool: one compressed file that stores the last
// character of its original name, whose place the '_' of "NAME.EX_" takes.

// The expanded name for compressedName ("wusetup.ex_") and the stored character ('e'): a trailing
// '_' is replaced by the stored character, or dropped when none is stored; other names stay as they
// are. Nothing when the result is not a plain file name (".." or one holding a separator).
std::optional<QString> szddExpandedName(const QString &compressedName, char storedChar);

// The stored character of an SZDD file; nothing for other files.
std::optional<char> szddStoredChar(const QString &path);

// Expands an SZDD file into targetFolder (beside the file when empty) under outputName, or under
// the derived name above when outputName is empty. An unsafe name is refused (listed in refused)
// and nothing is written. The output is written through a temporary file and renamed into place;
// the compressed file is left as it is. written holds the expanded file.
ArchiveResult expandSzdd(const QString &file, const QString &targetFolder = {},
                         const QString &outputName = {});
