#pragma once

#include <QString>
#include <QtGlobal>

// A file version as two 32-bit halves: parts 1 and 2 in the high half, 3 and 4 in the low half,
// 16 bits each. All bits set in either half means: no version.
struct FileVersion {
    quint32 high = 0xFFFFFFFFu;
    quint32 low = 0xFFFFFFFFu;

    bool present() const { return high != 0xFFFFFFFFu && low != 0xFFFFFFFFu; }
    // Newer when the high half is greater, or equal and the low half is greater (signed 32-bit).
    bool newerThan(const FileVersion &other) const
    {
        const auto h = qint32(high), oh = qint32(other.high);
        return h > oh || (h == oh && qint32(low) > qint32(other.low));
    }
};

// "a.b.c.d" or "a,b,c,d"; a plain decimal n is n.0.0.0. Absent when the text does not parse.
FileVersion ParseVersion(const QString &text);
// p1.p2.p3.p4; an absent version prints as 65535.65535.65535.65535.
QString FormatVersion(const FileVersion &version);
// The fixed file version from the file's ".orvex_version" section; absent without one.
FileVersion GetFileVersion(const QString &fileName);
