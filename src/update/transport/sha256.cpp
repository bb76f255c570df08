/*
 * Streams a file through QCryptographicHash to give its digest as hex, and checks digest text by
 * its length and characters.
 */
#include "sha256.h"

#include <QCryptographicHash>
#include <QFile>

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end; a read error gives an empty result, just as a file that
    // cannot be opened does.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool isSha256Text(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    return true;
}
