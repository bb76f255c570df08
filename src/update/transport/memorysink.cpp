/*
 * Collects the body in memory up to m_limit. A block that would pass the limit is refused whole
 * and marks the overflow that errorString reports.
 */
#include "memorysink.h"

bool MemorySink::write(const char *data, qsizetype size)
{
    if (size > m_limit - m_data.size()) {
        m_overflow = true;
        return false;
    }
    m_data.append(data, size);
    return true;
}

QString MemorySink::errorString() const
{
    return m_overflow ? QStringLiteral("The download is larger than %1 bytes").arg(m_limit)
                      : QString();
}
