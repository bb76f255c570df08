#include "ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace Ed25519 {

namespace {

constexpr size_t publicKeySize = 32;

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The key of a PEM text: private when asked for one, else public (a private key serves too).
Key readPem(const QByteArray &pem, bool privateKey)
{
    auto read = [&](bool asPrivate) {
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
        if (!bio)
            return Key();
        return Key(asPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                             : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    };
    Key key = read(privateKey);
    if (!key && !privateKey)
        key = read(true);
    // A failed read leaves its reasons queued; they are not ours to report later.
    ERR_clear_error();
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

} // namespace

std::optional<QByteArray> publicKeyFromPem(const QByteArray &pem)
{
    const Key key = readPem(pem, false);
    if (!key)
        return std::nullopt;
    QByteArray raw(qsizetype(publicKeySize), Qt::Uninitialized);
    size_t size = publicKeySize;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()),
                                    &size) != 1 ||
        size != publicKeySize)
        return std::nullopt;
    return raw;
}

std::optional<QByteArray> sign(const QByteArray &privateKeyPem, const QByteArray &message,
                               QString *error)
{
    const Key key = readPem(privateKeyPem, true);
    if (!key) {
        if (error)
            *error = QStringLiteral("not an Ed25519 private key in PEM form");
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    QByteArray signature(signatureSize, Qt::Uninitialized);
    size_t size = size_t(signatureSize);
    // Ed25519 hashes the message itself: no digest is named.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size())) != 1 ||
        size != size_t(signatureSize)) {
        ERR_clear_error();
        if (error)
            *error = QStringLiteral("signing failed");
        return std::nullopt;
    }
    return signature;
}

bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != qsizetype(publicKeySize) || signature.size() != signatureSize)
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        publicKeySize));
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    const bool valid =
        key && context &&
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(
            context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
            size_t(message.size())) == 1;
    ERR_clear_error();
    return valid;
}

} // namespace Ed25519
