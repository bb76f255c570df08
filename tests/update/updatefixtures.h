#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files the update tests are made of, each built with the tool that makes the real thing.
namespace UpdateFixtures {

// Writes bytes to path (folders created); returns false when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A copy of a small ELF program that carries version as its fixed file version in the
// ".orvex_version" section (objcopy --add-section).
bool writeVersionedProgram(const QString &path, const QString &version);
// gcab -c cabinet members..., run in folder so that members keep their relative names.
bool makeCabinet(const QString &cabinet, const QString &folder, const QStringList &members);
// mscompress: compresses file into "<file>_" (or "<file minus last char>_") and returns that name.
QString makeSzdd(const QString &file);

// An Ed25519 key pair made with openssl genpkey: the private key's PEM file at privatePem, the
// public key's (openssl pkey -pubout) at publicPem.
bool makeKeyPair(const QString &privatePem, const QString &publicPem);
// openssl pkeyutl -sign -rawin: file's signature into signature.
bool signFile(const QString &privatePem, const QString &file, const QString &signature);
// openssl pkeyutl -verify -rawin: whether signature is the public key's signature of file.
bool verifySignature(const QString &publicPem, const QString &file, const QString &signature);

// A report as the component gives it to OnStatus, and the lines of a run.
struct Report {
    int number;
    int status;
    int error;
    QString text;
};

} // namespace UpdateFixtures
