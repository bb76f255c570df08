#pragma once

#include "downloadsink.h"
#include "stagedfile.h"

#include <QCryptographicHash>

// Downloads into a temporary file ("WUPD...") in the target's folder. Only commit() puts it in
// place, renaming it over the target; a failed or cancelled download is discard()ed (or the sink
// destroyed), which removes the temporary file and leaves the target as it was.
class FileSink : public DownloadSink {
public:
    enum class Failure { None, Create, Write, Digest, Replace };

    explicit FileSink(const QString &targetPath);

    // With a digest (64 hexadecimal digits) commit() refuses a body whose SHA-256 differs. Set it
    // before the first write.
    void setExpectedSha256(const QString &hexDigest) { m_expectedSha256 = hexDigest.toLower(); }

    // Creates the temporary file now rather than at the first write, so that a folder where it
    // cannot be made is known before any data is read.
    bool open();
    bool write(const char *data, qsizetype size) override;
    QString errorString() const override { return m_error; }

    // Checks the digest, flushes and renames into place. The temporary file never survives a
    // false result.
    bool commit();
    bool discard();

    QString targetPath() const { return m_file.targetPath(); }
    QString tempPath() const { return m_file.tempPath(); }
    qint64 bytesWritten() const { return m_file.bytesWritten(); }
    Failure failure() const { return m_failure; }

private:
    bool fail(Failure failure, const QString &text);

    StagedFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QString m_expectedSha256;
    Failure m_failure = Failure::None;
    QString m_error;
};
