#pragma once

#include <QString>
#include <algorithm>
#include <vector>

// Line numbers of character offsets; CR LF, LF and CR each end a line.
class LineIndex {
public:
    explicit LineIndex(const QString &text);
    // 0-based line of `offset`; a line break belongs to the line it ends.
    int lineOf(int offset) const
    {
        return int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset) - m_starts.cbegin()) - 1;
    }

private:
    std::vector<int> m_starts; // offset of the first character of each line
};
