/*
 * Stages a file: open() makes a uniquely named temporary file beside the target, write() buffers
 * small pieces and sends large ones straight out, and commit() flushes, syncs, sets the permission
 * bits, closes and renames it over the target. Each failure goes through fail(), which records the
 * kind and text for failure() and errorString() and returns false. Destruction before a successful
 * commit removes the temporary file.
 */
#include "stagedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype bufferSize = 256 * 1024;

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Makes the rename itself durable.
void syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

StagedFile::StagedFile(QString targetPath, const QString &prefix)
    : m_targetPath(std::move(targetPath)), m_prefix(prefix)
{
}

StagedFile::~StagedFile()
{
    if (!m_committed)
        discard();
}

bool StagedFile::fail(Failure failure, const QString &text)
{
    m_failure = failure;
    m_error = text;
    return false;
}

bool StagedFile::open()
{
    if (m_fd >= 0)
        return true;
    const QString folder = QFileInfo(m_targetPath).absolutePath();
    QByteArray pattern =
        QFile::encodeName(folder + QLatin1Char('/') + m_prefix + QStringLiteral("XXXXXX"));
    // mkostemp replaces the six X's of pattern in place, so pattern then holds the real name; the
    // file sits in the target's own folder so that the later rename stays within one file system.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(Failure::Create,
                    QStringLiteral("Cannot create a temporary file in %1: %2")
                        .arg(QDir::toNativeSeparators(folder), systemError(errno)));
    m_fd = fd;
    m_tempPath = QFile::decodeName(pattern);
    m_written = 0;
    m_buffer.clear();
    m_buffer.reserve(size_t(bufferSize));
    m_committed = false;
    m_failure = Failure::None;
    m_error.clear();
    return true;
}

bool StagedFile::write(const char *data, qsizetype size)
{
    if (m_fd < 0)
        return fail(Failure::Write, QStringLiteral("The temporary file is not open"));
    m_written += size;
    // A piece that would overflow the buffer empties it first: with 200 KiB buffered, 100 KiB more
    // sends out the 200 KiB and then buffers the 100 KiB.
    if (qsizetype(m_buffer.size()) + size > bufferSize && !flushBuffer())
        return false;
    // For any piece this large the buffer is empty by now, so writing it directly keeps the bytes
    // in order.
    if (size >= bufferSize)
        return writeOut(data, size);
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

bool StagedFile::flushBuffer()
{
    const bool ok = writeOut(m_buffer.data(), qsizetype(m_buffer.size()));
    m_buffer.clear(); // keeps the capacity
    return ok;
}

bool StagedFile::writeOut(const char *data, qsizetype size)
{
    // write may take fewer bytes than asked, and is retried when a signal interrupts it.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(Failure::Write,
                        QStringLiteral("Cannot write %1: %2").arg(m_tempPath, systemError(errno)));
        }
        data += n;
        size -= n;
    }
    return true;
}

bool StagedFile::commit()
{
    if (m_fd < 0)
        return fail(Failure::Write, QStringLiteral("The temporary file is not open"));
    if (!flushBuffer())
        return false;
    // The data must be on disk before the name points at it, or a crash just after the rename
    // could leave a target without its content.
    if (::fsync(m_fd) != 0)
        return fail(Failure::Sync,
                    QStringLiteral("Cannot flush %1: %2").arg(m_tempPath, systemError(errno)));

    // A replaced program must stay a program: the new file takes the old one's permission bits.
    // lstat, so that a link at the target is replaced rather than its destination's bits borrowed.
    struct stat old {};
    const QByteArray target = QFile::encodeName(m_targetPath);
    int mode = m_newFileMode;
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = static_cast<int>(old.st_mode & 07777);
    // With neither an old regular file nor a set mode, a new file's default is used: 0666 less the
    // umask, read by setting it and putting it back, so umask 022 gives 0644.
    if (mode < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<int>(0666 & ~mask);
    }
    if (::fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        return fail(Failure::Sync, QStringLiteral("Cannot set the permissions of %1: %2")
                                       .arg(m_tempPath, systemError(errno)));

    ::close(m_fd);
    m_fd = -1;
    // If the rename fails, the temporary file is unlinked and the target stays as it was.
    if (::rename(QFile::encodeName(m_tempPath).constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(QFile::encodeName(m_tempPath).constData());
        return fail(Failure::Rename, QStringLiteral("Cannot rename %1 to %2: %3")
                                         .arg(m_tempPath, m_targetPath, systemError(err)));
    }
    m_committed = true;
    syncFolder(QFileInfo(m_targetPath).absolutePath());
    return true;
}

bool StagedFile::discard()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // After a commit the temporary name has become the target's, so nothing is removed.
    if (m_tempPath.isEmpty() || m_committed)
        return true;
    // A file that is already gone counts as removed; the path is kept when unlink fails, so a
    // later discard can try again.
    const bool gone = ::unlink(QFile::encodeName(m_tempPath).constData()) == 0 || errno == ENOENT;
    if (gone)
        m_tempPath.clear();
    return gone;
}
