/*
 * Replaces files either through StagedFile or, when possible, with a rename within one file
 * system. Errors are returned as readable text through setError. replaceFileContents and
 * replaceFileWithCopy write into a staged file and commit it. moveFileOver renames when the source
 * and the target's folder share a device, and otherwise copies and then deletes the source.
 * FileHandle owns each descriptor, so every early return closes it.
 */
#include "filereplace.h"

#include "stagedfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Always returns false, so a caller can write return setError(...) on any failure path.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Holds a POSIX descriptor and closes it on destruction; a negative value, from a failed open, is
// not closed. Copying is deleted so no descriptor is closed twice.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool replaceFileContents(const QString &target, const QByteArray &contents, QString *error)
{
    StagedFile staged(target);
    if (!staged.open() || !staged.write(contents) || !staged.commit())
        return setError(error, staged.errorString());
    return true;
}

bool replaceFileWithCopy(const QString &target, const QString &source, QString *error)
{
    // The source is opened before the check, and fstat runs on the open descriptor. The type check
    // therefore applies to the very file being read, not to whatever the name points at later.
    FileHandle in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd() < 0)
        return setError(error,
                        QStringLiteral("Cannot open %1: %2").arg(source, systemError(errno)));
    struct stat info {};
    if (::fstat(in.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return setError(error, QStringLiteral("%1 is not a regular file").arg(source));

    StagedFile staged(target);
    // Only the permission bits (07777) are passed on, and only for a target that does not exist
    // yet.
    staged.setNewFilePermissions(static_cast<int>(info.st_mode & 07777));
    if (!staged.open())
        return setError(error, staged.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.fd(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A read interrupted by a signal is retried instead of being treated as a failure.
            if (errno == EINTR)
                continue;
            return setError(error,
                            QStringLiteral("Cannot read %1: %2").arg(source, systemError(errno)));
        }
        if (!staged.write(buffer, n))
            return setError(error, staged.errorString());
    }
    if (!staged.commit())
        return setError(error, staged.errorString());
    return true;
}

bool moveFileOver(const QString &target, const QString &source, QString *error)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    struct stat src {};
    // stat follows links, so a link to a regular file is accepted as the source.
    if (::stat(from.constData(), &src) != 0)
        return setError(error,
                        QStringLiteral("Cannot open %1: %2").arg(source, systemError(errno)));
    if (!S_ISREG(src.st_mode))
        return setError(error, QStringLiteral("%1 is not a regular file").arg(source));
    struct stat old {};
    // lstat looks at the target name itself. When it names the same inode as the source, renaming
    // would do nothing, and the copy path would end by deleting the only file.
    const bool haveTarget = ::lstat(to.constData(), &old) == 0;
    if (haveTarget && old.st_dev == src.st_dev && old.st_ino == src.st_ino)
        return setError(error, QStringLiteral("%1 and %2 are the same file").arg(source, target));

    struct stat folder {};
    const QByteArray targetFolder = QFile::encodeName(QFileInfo(target).absolutePath());
    // rename works only within one device, so the target's folder is compared with the source. If
    // that folder cannot be stat'ed, the copy path is taken instead.
    if (::stat(targetFolder.constData(), &folder) == 0 && folder.st_dev == src.st_dev) {
        FileHandle in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
        // The source's data is flushed before the rename, so the new name never points at bytes
        // not yet on disk.
        if (in.fd() < 0 || ::fsync(in.fd()) != 0)
            return setError(error,
                            QStringLiteral("Cannot flush %1: %2").arg(source, systemError(errno)));
        // The old target's mode is set on the source inode itself, so the file keeps those bits
        // once renamed over it.
        if (haveTarget && S_ISREG(old.st_mode) && ::fchmod(in.fd(), old.st_mode & 07777) != 0)
            return setError(error, QStringLiteral("Cannot set the permissions of %1: %2")
                                       .arg(source, systemError(errno)));
        if (::rename(from.constData(), to.constData()) != 0)
            return setError(error, QStringLiteral("Cannot rename %1 to %2: %3")
                                       .arg(source, target, systemError(errno)));
        // Syncing the folder makes the rename itself durable. A folder that cannot be opened is
        // skipped without failing the move.
        FileHandle dir(::open(targetFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.fd() >= 0)
            ::fsync(dir.fd());
        return true;
    }

    if (!replaceFileWithCopy(target, source, error))
        return false;
    // The source is removed only after the copy is committed, so a failure before this point
    // leaves both files present.
    if (::unlink(from.constData()) != 0)
        return setError(error,
                        QStringLiteral("Cannot delete %1: %2").arg(source, systemError(errno)));
    return true;
}
