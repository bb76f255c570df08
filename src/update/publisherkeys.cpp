/*
 * Gathers publisher keys from PEM text, a settings value and the build, and checks a signature
 * against each readable one.
 */
#include "publisherkeys.h"

#include "ed25519.h"
#include "orvexbuiltinkey.h"

#include <QRegularExpression>

bool PublisherKeys::addPem(const QByteArray &pem)
{
    // Counted before parsing, so an unreadable key still makes isEmpty() false.
    ++m_configured;
    const auto key = Ed25519::publicKeyFromPem(pem);
    if (key)
        m_keys.append(*key);
    return key.has_value();
}

void PublisherKeys::addSettingsValue(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (const QString &body : value.split(separators, Qt::SkipEmptyParts))
        addPem("-----BEGIN PUBLIC KEY-----\n" + body.toLatin1() + "\n-----END PUBLIC KEY-----\n");
}

void PublisherKeys::addBuiltIn()
{
    const QByteArray pem(orvexBuiltInPublisherKey);
    // A blank built-in key is not counted.
    if (!pem.trimmed().isEmpty())
        addPem(pem);
}

bool PublisherKeys::verify(const QByteArray &message, const QByteArray &signature) const
{
    // With no readable key nothing verifies.
    for (const QByteArray &key : m_keys) {
        if (Ed25519::verify(key, message, signature))
            return true;
    }
    return false;
}
