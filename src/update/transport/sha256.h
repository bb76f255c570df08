#pragma once

#include <QString>

// The SHA-256 digest of a file as 64 lower-case hexadecimal digits; empty when it cannot be read.
QString fileSha256(const QString &path);

// True for exactly 64 hexadecimal digits (either case).
bool isSha256Text(const QString &text);
