#pragma once

#include "downloadsink.h"

#include <QByteArray>

// Keeps a small body (a control file, a what's-new text) in memory, up to a limit.
class MemorySink : public DownloadSink {
public:
    explicit MemorySink(qsizetype limit = 16 * 1024 * 1024) : m_limit(limit) {}
    bool write(const char *data, qsizetype size) override;
    QString errorString() const override;
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
    qsizetype m_limit;
    bool m_overflow = false;
};
