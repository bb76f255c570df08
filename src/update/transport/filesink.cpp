/*
 * Streams the body into a StagedFile and, when a digest is expected, hashes each block as it goes.
 * commit() compares the hash before handing over to the staged file's own commit. Every failure
 * records its kind and text and discards the staged file, so after a failure commit() refuses.
 */
#include "filesink.h"

FileSink::FileSink(const QString &targetPath) : m_file(targetPath) {}

// Always returns false, so callers can write return fail(...).
bool FileSink::fail(Failure failure, const QString &text)
{
    m_failure = failure;
    m_error = text;
    m_file.discard();
    return false;
}

bool FileSink::open()
{
    // Opening is skipped once the file is open, so write() can call this on every block.
    if (!m_file.isOpen() && !m_file.open())
        return fail(Failure::Create, m_file.errorString());
    return true;
}

bool FileSink::write(const char *data, qsizetype size)
{
    if (!open())
        return false;
    if (!m_file.write(data, size))
        return fail(Failure::Write, m_file.errorString());
    if (!m_expectedSha256.isEmpty())
        m_hash.addData(QByteArrayView(data, size));
    return true;
}

bool FileSink::commit()
{
    if (m_failure != Failure::None)
        return false;
    // When the body was empty the file was never opened; opening it here lets an empty file be
    // committed.
    if (!m_file.isOpen() && !m_file.open())
        return fail(Failure::Create, m_file.errorString());
    if (!m_expectedSha256.isEmpty()) {
        const QString actual = QString::fromLatin1(m_hash.result().toHex());
        if (actual != m_expectedSha256)
            return fail(Failure::Digest, QStringLiteral("The SHA-256 digest of %1 is %2, not %3")
                                             .arg(m_file.targetPath(), actual, m_expectedSha256));
    }
    if (!m_file.commit())
        return fail(Failure::Replace, m_file.errorString());
    return true;
}

bool FileSink::discard()
{
    return m_file.discard();
}
