#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A file written beside the name it will have: the bytes go into a temporary file in the target's
// own folder, and commit() flushes them to disk, gives the file the old target's permission bits
// and renames it over the target in one step. A crash at any moment therefore leaves either the old
// file or the whole new one; without commit() the temporary file is removed again.
class StagedFile {
public:
    enum class Failure { None, Create, Write, Sync, Rename };

    // The temporary file is "<folder of target>/<prefix>XXXXXX".
    explicit StagedFile(QString targetPath, const QString &prefix = QStringLiteral("WUPD"));
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file; the target folder must exist.
    bool open();
    bool write(const char *data, qsizetype size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }

    // Permission bits for a new file when there is no old target to take them from (-1: the
    // default of a newly created file).
    void setNewFilePermissions(int mode) { m_newFileMode = mode; }

    bool commit();
    // Removes the temporary file; true when nothing is left of it.
    bool discard();

    bool isOpen() const { return m_fd >= 0; }
    QString targetPath() const { return m_targetPath; }
    QString tempPath() const { return m_tempPath; }
    qint64 bytesWritten() const { return m_written; }
    Failure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

private:
    bool fail(Failure failure, const QString &text);
    bool writeOut(const char *data, qsizetype size);
    bool flushBuffer();

    QString m_targetPath;
    QString m_prefix;
    QString m_tempPath;
    int m_fd = -1;
    int m_newFileMode = -1;
    qint64 m_written = 0;
    std::vector<char> m_buffer; // small writes gathered into fewer system calls
    bool m_committed = false;
    Failure m_failure = Failure::None;
    QString m_error;
};
