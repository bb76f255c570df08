/*
 * Picks an unpacker by the first eight bytes of a file rather than by its name. It hands cabinets
 * to extractCabinet and SZDD files to expandSzdd, and turns an unknown file into a failed
 * ArchiveResult.
 */
#include "archive.h"

#include "cabinet.h"
#include "szdd.h"

#include <QFile>

ArchiveFormat detectArchiveFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveFormat::None;
    // A file shorter than eight bytes yields a shorter array, which matches no signature and gives
    // None.
    const QByteArray head = file.read(8);
    if (head == QByteArray("MSCF\0\0\0\0", 8))
        return ArchiveFormat::Cabinet;
    // Two SZDD headers are accepted, so both byte patterns map to the same format.
    if (head == QByteArray("SZDD\x88\xF0\x27\x33", 8) ||
        head == QByteArray("SZ \x88\xF0\x27\x33\xD1", 8))
        return ArchiveFormat::Szdd;
    return ArchiveFormat::None;
}

ArchiveResult unpackArchive(const QString &archive, const QString &targetFolder)
{
    switch (detectArchiveFormat(archive)) {
    case ArchiveFormat::Cabinet:
        return extractCabinet(archive, targetFolder);
    case ArchiveFormat::Szdd:
        // The cabinet path handles an empty folder itself; expandSzdd gets "." explicitly instead.
        return expandSzdd(archive, targetFolder.isEmpty() ? QStringLiteral(".") : targetFolder);
    case ArchiveFormat::None:
        break;
    }
    ArchiveResult result;
    // A file that exists but is unreadable also ends here and is reported as not a cabinet.
    result.error = QFile::exists(archive)
                       ? QStringLiteral("%1 is not a cabinet or a compressed file").arg(archive)
                       : QStringLiteral("Cannot open %1").arg(archive);
    return result;
}
