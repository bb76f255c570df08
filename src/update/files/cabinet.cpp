/*
 * Unpacks a cabinet with the mspack decompressor. Every member name is checked with
 * memberPathBelow before anything is written. Each member is then extracted through a StagedFile
 * into the target folder, with sub-folders made by makeFolderBelow and the stored timestamps
 * restored. A deleter and a scope guard release the decompressor and the open cabinet on every
 * return path. The first failure ends the run, and result.written keeps the members already in
 * place.
 */
#include "cabinet.h"

#include "archivename.h"
#include "mspacksystem.h"
#include "stagedfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <memory>
#include <mspack.h>
#include <sys/stat.h>

namespace {

struct CabDecompressorDeleter {
    void operator()(mscab_decompressor *d) const { mspack_destroy_cab_decompressor(d); }
};

// Turns an mspack error code into text for the messages below; unknown codes keep their number.
QString mspackError(int code)
{
    switch (code) {
    case MSPACK_ERR_OPEN:
        return QStringLiteral("cannot open the file");
    case MSPACK_ERR_READ:
        return QStringLiteral("read error");
    case MSPACK_ERR_WRITE:
        return QStringLiteral("write error");
    case MSPACK_ERR_SIGNATURE:
        return QStringLiteral("not a cabinet");
    case MSPACK_ERR_NOMEMORY:
        return QStringLiteral("out of memory");
    case MSPACK_ERR_CHECKSUM:
        return QStringLiteral("checksum error");
    default:
        return QStringLiteral("damaged data (error %1)").arg(code);
    }
}

// Cabinets store local date and time; a missing or impossible one leaves the current time.
void applyStoredTime(const QString &path, const mscabd_file &member)
{
    // Invalid fields, such as a month of 0, give an invalid QDate, and the file keeps the time it
    // was written with.
    const QDate date(member.date_y, member.date_m, member.date_d);
    const QTime time(member.time_h, member.time_m, member.time_s);
    if (!date.isValid() || !time.isValid())
        return;
    // The QDateTime is built in local time, matching how cabinets store it. The same value is then
    // set as both access and modification time.
    const qint64 secs = QDateTime(date, time).toSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = secs;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

} // namespace

ArchiveResult extractCabinet(const QString &cabinet, const QString &targetFolder)
{
    ArchiveResult result;
    std::unique_ptr<mscab_decompressor, CabDecompressorDeleter> cabd(
        mspack_create_cab_decompressor(quietMspackSystem()));
    if (!cabd) {
        result.error = QStringLiteral("The cabinet library is not available");
        return result;
    }
    // The library keeps this pointer for every later extraction.
    const QByteArray cabinetName = QFile::encodeName(cabinet);
    mscabd_cabinet *cab = cabd->open(cabd.get(), cabinetName.constData());
    if (!cab) {
        result.error = QStringLiteral("Cannot read cabinet %1: %2")
                           .arg(cabinet, mspackError(cabd->last_error(cabd.get())));
        return result;
    }
    // Closing must happen before cabd is destroyed. The guard is declared after cabd, so it runs
    // first.
    auto closeCab = qScopeGuard([&] { cabd->close(cabd.get(), cab); });

    // Pairs each library member with its checked relative path, so the write loop never reads a
    // stored name again.
    struct Member {
        mscabd_file *file;
        QString relative;
    };
    std::vector<Member> members;
    for (mscabd_file *f = cab->files; f; f = f->next) {
        // The UTF name attribute decides how the stored bytes are decoded; otherwise Latin-1 maps
        // each byte to one character.
        const QString stored = (f->attribs & MSCAB_ATTRIB_UTF_NAME)
                                   ? QString::fromUtf8(f->filename)
                                   : QString::fromLatin1(f->filename);
        QString reason;
        if (const auto relative = memberPathBelow(stored, &reason))
            members.push_back({f, *relative});
        else
            result.refused << stored;
    }
    // Every member is checked before the first write, so a cabinet with one bad name leaves the
    // target folder untouched.
    if (!result.refused.isEmpty()) {
        result.error = QStringLiteral("Cabinet %1 names files outside the target folder: %2")
                           .arg(cabinet, result.refused.join(QStringLiteral(", ")));
        return result;
    }

    const QString folder =
        QDir(targetFolder.isEmpty() ? QDir::currentPath() : targetFolder).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Cannot create folder %1").arg(folder);
        return result;
    }
    for (const Member &member : members) {
        const QString path = folder + QLatin1Char('/') + member.relative;
        // A link inside the target folder could still lead out of it.
        const qsizetype slash = member.relative.lastIndexOf(QLatin1Char('/'));
        // slash > 0 means the member sits in a sub-folder. A name with no slash goes straight into
        // folder.
        if (slash > 0 && !makeFolderBelow(folder, member.relative.left(slash), &result.error))
            return result;
        // An existing folder at the member's path would block the rename into place, so it is
        // reported up front.
        if (QFileInfo(path).isDir()) {
            result.error = QStringLiteral("%1 is a folder").arg(path);
            return result;
        }
        StagedFile staged(path);
        if (!staged.open()) {
            result.error = staged.errorString();
            return result;
        }
        // The library writes into the staged temporary path, and only commit puts the result at
        // path.
        const int rc = cabd->extract(cabd.get(), member.file,
                                     QFile::encodeName(staged.tempPath()).constData());
        if (rc != MSPACK_ERR_OK) {
            result.error = QStringLiteral("Cannot extract %1 from %2: %3")
                               .arg(member.relative, cabinet, mspackError(rc));
            return result;
        }
        if (!staged.commit()) {
            result.error = staged.errorString();
            return result;
        }
        // The time is applied after commit, to the final name, so the rename cannot replace it. A
        // failure to set it is ignored.
        applyStoredTime(path, *member.file);
        result.written << path;
    }
    result.ok = true;
    return result;
}
