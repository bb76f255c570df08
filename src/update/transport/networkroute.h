#pragma once

#include <QString>

// The machine counts as offline when it has no default route, neither for IPv4 nor for IPv6: no
// server beyond this machine can then be reached. The tables are the kernel's unless given.
bool hasDefaultRoute(const QString &ipv4Table = QStringLiteral("/proc/net/route"),
                     const QString &ipv6Table = QStringLiteral("/proc/net/ipv6_route"));
