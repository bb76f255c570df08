#include "ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <dlfcn.h>

#include <memory>

namespace Ed25519 {

namespace {

constexpr size_t publicKeySize = 32;

// libcrypto is opened on the first signature, not linked: loading it with the program would cost
// every start-up its relocations, for a check that runs only with updates. Only its headers are
// used; the functions are resolved by name.
struct Crypto {
#define ORVEX_CRYPTO_FUNCTIONS(X)                                                                  \
    X(BIO_new_mem_buf)                                                                             \
    X(BIO_free)                                                                                    \
    X(PEM_read_bio_PrivateKey)                                                                     \
    X(PEM_read_bio_PUBKEY)                                                                         \
    X(EVP_PKEY_free)                                                                               \
    X(EVP_PKEY_get_id)                                                                             \
    X(EVP_PKEY_get_raw_public_key)                                                                 \
    X(EVP_PKEY_new_raw_public_key)                                                                 \
    X(EVP_MD_CTX_new)                                                                              \
    X(EVP_MD_CTX_free)                                                                             \
    X(EVP_DigestSignInit)                                                                          \
    X(EVP_DigestSign)                                                                              \
    X(EVP_DigestVerifyInit)                                                                        \
    X(EVP_DigestVerify)                                                                            \
    X(ERR_clear_error)
#define ORVEX_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    ORVEX_CRYPTO_FUNCTIONS(ORVEX_CRYPTO_MEMBER)
#undef ORVEX_CRYPTO_MEMBER

    // The library of Debian's libssl3, the package the program depends on; null when it cannot
    // be loaded or lacks a function, which makes every signature fail to verify.
    static const Crypto *instance()
    {
        static const std::unique_ptr<Crypto> crypto = [] {
            void *handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return std::unique_ptr<Crypto>();
            auto loaded = std::make_unique<Crypto>();
            bool complete = true;
#define ORVEX_CRYPTO_RESOLVE(name)                                                                 \
    loaded->name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                    \
    complete = complete && loaded->name;
            ORVEX_CRYPTO_FUNCTIONS(ORVEX_CRYPTO_RESOLVE)
#undef ORVEX_CRYPTO_RESOLVE
            if (!complete) {
                ::dlclose(handle);
                return std::unique_ptr<Crypto>();
            }
            return loaded; // never closed: OpenSSL keeps global state of its own
        }();
        return crypto.get();
    }
#undef ORVEX_CRYPTO_FUNCTIONS
};

struct KeyFree {
    void operator()(EVP_PKEY *key) const { Crypto::instance()->EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO *bio) const { Crypto::instance()->BIO_free(bio); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX *context) const { Crypto::instance()->EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The key of a PEM text: private when asked for one, else public (a private key serves too).
Key readPem(const Crypto &c, const QByteArray &pem, bool privateKey)
{
    auto read = [&](bool asPrivate) {
        std::unique_ptr<BIO, BioFree> bio(c.BIO_new_mem_buf(pem.constData(), int(pem.size())));
        if (!bio)
            return Key();
        return Key(asPrivate ? c.PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                             : c.PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    };
    Key key = read(privateKey);
    if (!key && !privateKey)
        key = read(true);
    // A failed read leaves its reasons queued; they are not ours to report later.
    c.ERR_clear_error();
    if (key && c.EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

} // namespace

std::optional<QByteArray> publicKeyFromPem(const QByteArray &pem)
{
    const Crypto *c = Crypto::instance();
    if (!c)
        return std::nullopt;
    const Key key = readPem(*c, pem, false);
    if (!key)
        return std::nullopt;
    QByteArray raw(qsizetype(publicKeySize), Qt::Uninitialized);
    size_t size = publicKeySize;
    if (c->EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()),
                                       &size) != 1 ||
        size != publicKeySize)
        return std::nullopt;
    return raw;
}

std::optional<QByteArray> sign(const QByteArray &privateKeyPem, const QByteArray &message,
                               QString *error)
{
    const Crypto *c = Crypto::instance();
    if (!c) {
        if (error)
            *error = QStringLiteral("the cryptography library libcrypto.so.3 cannot be loaded");
        return std::nullopt;
    }
    const Key key = readPem(*c, privateKeyPem, true);
    if (!key) {
        if (error)
            *error = QStringLiteral("not an Ed25519 private key in PEM form");
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(c->EVP_MD_CTX_new());
    QByteArray signature(signatureSize, Qt::Uninitialized);
    size_t size = size_t(signatureSize);
    // Ed25519 hashes the message itself: no digest is named.
    if (!context ||
        c->EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        c->EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size())) != 1 ||
        size != size_t(signatureSize)) {
        c->ERR_clear_error();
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
    // Without the library nothing verifies: a check that cannot run refuses the file.
    const Crypto *c = Crypto::instance();
    if (!c)
        return false;
    const Key key(c->EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        publicKeySize));
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(c->EVP_MD_CTX_new());
    const bool valid =
        key && context &&
        c->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        c->EVP_DigestVerify(
            context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
            size_t(message.size())) == 1;
    c->ERR_clear_error();
    return valid;
}

} // namespace Ed25519
