#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The publisher keys an update control file must be signed with. A key that cannot be read still
// counts: a damaged key then refuses every control file instead of turning the check off.
class PublisherKeys {
public:
    // The key of a PEM text; false when it holds no Ed25519 key (it is counted all the same).
    bool addPem(const QByteArray &pem);
    // The keys of a settings value: the base64 lines of PEM public keys (the line between
    // "-----BEGIN PUBLIC KEY-----" and "-----END PUBLIC KEY-----"), separated by blanks or commas.
    void addSettingsValue(const QString &value);
    // The key this build was made with (CMake option ORVEX_UPDATE_KEY), if any.
    void addBuiltIn();

    bool isEmpty() const { return m_configured == 0; }
    // True when signature verifies message with one of the readable keys.
    bool verify(const QByteArray &message, const QByteArray &signature) const;

private:
    QList<QByteArray> m_keys; // raw Ed25519 public keys
    int m_configured = 0;
};
