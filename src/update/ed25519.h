#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Ed25519 signatures of update control files, through OpenSSL's EVP interface. A signature is
// the 64 raw bytes that `openssl pkeyutl -sign -rawin` writes, made over the whole file.
namespace Ed25519 {

constexpr qsizetype signatureSize = 64;

// The public key of a PEM text (a "PUBLIC KEY" block, as `openssl pkey -pubout` writes it),
// or of a private key's PEM text; nothing when the text holds no Ed25519 key.
std::optional<QByteArray> publicKeyFromPem(const QByteArray &pem);

// Signs message with the Ed25519 private key of a PEM text. Nothing, with error set, when the
// text holds no Ed25519 private key.
std::optional<QByteArray> sign(const QByteArray &privateKeyPem, const QByteArray &message,
                               QString *error = nullptr);

// Whether signature is a valid signature of message by publicKey (32 raw bytes).
bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

} // namespace Ed25519
