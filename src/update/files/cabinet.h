#pragma once

#include "archive.h"

// Unpacks every member of a cabinet into targetFolder (the current folder when empty; created when
// missing). Member names may hold sub-folders, which are created; each file gets the date and time
// stored for it. Every name is checked first: when one is absolute or climbs out of the folder, the
// cabinet is refused whole, the names are listed in refused and nothing is written. Each member is
// written through a temporary file and renamed into place.
ArchiveResult extractCabinet(const QString &cabinet, const QString &targetFolder);
