#pragma once

#include <QString>
#include <QStringList>

// The archive formats an update may carry, recognised by content rather than by name.
enum class ArchiveFormat { None, Cabinet, Szdd };

// The outcome of unpacking one archive. Nothing throws; a failure says why in error.
struct ArchiveResult {
    bool ok = false;
    QString error;
    QStringList written; // absolute paths of the files written, in archive order
    QStringList refused; // stored names refused as unsafe; when any is, nothing was written
};

// The format of the file at path by its first bytes; None for other files and unreadable ones.
ArchiveFormat detectArchiveFormat(const QString &path);

// Unpacks archive into targetFolder by the format its content shows: a cabinet's members (see
// extractCabinet) or an SZDD file's expansion under its derived name (see expandSzdd). The archive
// itself is left in place. A file of no known format fails.
ArchiveResult unpackArchive(const QString &archive, const QString &targetFolder);
