#include "networkroute.h"

#include <QFile>

namespace {

// /proc/net/route: "Iface Destination Gateway Flags ..." with a header line; destination 00000000.
bool ipv4Default(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readLine();
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() >= 4 && fields[1] == "00000000" && fields[0] != "lo") {
            const uint flags = fields[3].toUInt(nullptr, 16);
            if (flags & 0x1) // RTF_UP
                return true;
        }
    }
    return false;
}

// /proc/net/ipv6_route: "dest destlen src srclen nexthop metric refcnt use flags iface".
bool ipv6Default(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() >= 10 && fields[0] == QByteArray(32, '0') && fields[1] == "00" &&
            fields[9] != "lo") {
            const uint flags = fields[8].toUInt(nullptr, 16);
            if ((flags & 0x1) && !(flags & 0x200)) // up, and not a reject route
                return true;
        }
    }
    return false;
}

} // namespace

bool hasDefaultRoute(const QString &ipv4Table, const QString &ipv6Table)
{
    return ipv4Default(ipv4Table) || ipv6Default(ipv6Table);
}
