#pragma once

#include <QString>
#include <QtGlobal>

// Fingerprints of a local file, read in blocks of 4096 bytes.

// The 32-bit sum of all bytes, starting at -1; -1 when the file cannot be opened.
qint32 FileChecksum(const QString &fileName);
// The update server's CRC: the table of CRC-32, but each step adds to the register instead of
// replacing it, so the values are not standard CRC-32 values. 0 when the file cannot be opened.
qint32 FileCRC32(const QString &fileName);
// Size in bytes; -1 when the file cannot be opened.
qint64 FileSizeOf(const QString &fileName);

// The same over bytes in memory, for callers that hold the data already.
quint32 checksumUpdate(quint32 sum, const char *data, qsizetype size);
quint32 crcUpdate(quint32 reg, const char *data, qsizetype size);
