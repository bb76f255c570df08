/*
 * Accepts a control file only when its signature verifies, each named file carries a SHA-256 text
 * and its serial is a non-negative number.
 */
#include "signedcontrolfile.h"

#include "controlfile.h"
#include "publisherkeys.h"
#include "sha256.h"

std::optional<qint64> acceptedControlFileSerial(const PublisherKeys &keys, const QByteArray &bytes,
                                                const QByteArray &signature,
                                                const ControlFile &control,
                                                std::optional<qint64> newestAccepted)
{
    if (!keys.verify(bytes, signature))
        return std::nullopt;
    for (const TFileDescription &d : control.files) {
        if (!isSha256Text(d.Sha256))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 serial = control.update.serial.toLongLong(&ok);
    // Equal serials pass: with newestAccepted 7, serial 7 is accepted and 6 refused.
    if (!ok || serial < 0 || (newestAccepted && serial < *newestAccepted))
        return std::nullopt;
    return serial;
}
