// Feeds arbitrary bytes as an update control file through the check of a publisher's signature,
// signed by the publisher's key and tampered with in the ways an attacker can: the file changed
// after signing, a signature cut short or lengthened, one made by another key, and the input's
// own tail taken as the signature. Only the genuine signature of the unchanged bytes may pass.
// The input's head also goes through the reader of publisher keys kept in the settings.
#include "controlfile.h"
#include "ed25519.h"
#include "profilefile.h"
#include "publisherkeys.h"
#include "sha256.h"
#include "signedcontrolfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Keys made for this target alone with `openssl genpkey -algorithm ed25519`; they sign nothing
// else.
const QByteArray publisherKey = QByteArrayLiteral(
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIOaApKCc34ddsDQzpqu/woSEJlmc0FocrAbOzcO4/GfE\n"
    "-----END PRIVATE KEY-----\n");
const QByteArray otherKey = QByteArrayLiteral(
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIFBzdtm9ao8k2z9e7wbSk9hGtqUtUKBqa2eg/cdDmrse\n"
    "-----END PRIVATE KEY-----\n");

const PublisherKeys &keys()
{
    static const PublisherKeys k = [] {
        PublisherKeys made;
        if (!made.addPem(publisherKey))
            std::abort();
        return made;
    }();
    return k;
}

void refuse(const QByteArray &bytes, const QByteArray &signature, const ControlFile &control)
{
    if (acceptedControlFileSerial(keys(), bytes, signature, control, std::nullopt))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ControlFile control =
        ControlFile::read(ProfileFile::fromBytes(bytes), QStringLiteral("DE"));
    const std::optional<QByteArray> signature = Ed25519::sign(publisherKey, bytes);
    if (!signature || signature->size() != Ed25519::signatureSize)
        std::abort();

    // The newest serial accepted before: none, or one the input's length picks.
    const std::optional<qint64> newest =
        size % 3 == 0 ? std::nullopt : std::optional<qint64>(qint64(size % 7));
    const std::optional<qint64> serial =
        acceptedControlFileSerial(keys(), bytes, *signature, control, newest);
    if (serial) {
        bool ok = false;
        if (control.update.serial.toLongLong(&ok) != *serial || !ok || *serial < 0 ||
            (newest && *serial < *newest))
            std::abort();
        for (const TFileDescription &d : control.files) {
            if (!isSha256Text(d.Sha256))
                std::abort();
        }
    }

    if (!bytes.isEmpty()) {
        QByteArray changed = bytes;
        const qsizetype at = qsizetype(size * 7 / 13) % bytes.size();
        changed[at] = char(changed[at] ^ (1 << (size % 8)));
        refuse(changed, *signature, control);
        refuse(bytes.left(bytes.size() - 1), *signature, control);
    }
    refuse(bytes + '\n', *signature, control);
    refuse(bytes, signature->left(Ed25519::signatureSize - 1), control);
    refuse(bytes, *signature + '\0', control);
    refuse(bytes, Ed25519::sign(otherKey, bytes).value_or(QByteArray()), control);
    const QByteArray tail = bytes.right(Ed25519::signatureSize);
    if (tail != *signature)
        refuse(bytes, tail, control);

    // Keys kept in the settings are read from whatever text the value holds.
    PublisherKeys fromSettings;
    fromSettings.addSettingsValue(QString::fromLatin1(bytes.left(160)));
    fromSettings.verify(bytes, *signature);
    return 0;
}
