/*
 * Reads and writes the trust values for signed updates in a registry-style settings file. Each
 * call loads the file anew through RegistryStore, so a read sees the serial most recently written,
 * and setLastSerial writes through an update callback.
 */
#include "updatetrustsettings.h"

#include "registrystore.h"

#include <limits>

const QString UpdateTrustSettings::keyPath = QStringLiteral("Software\\Tarnwell\\Orvex\\Update");

namespace {

const QString keysName = QStringLiteral("PublisherKeys");
const QString serialName = QStringLiteral("LastSerial");

} // namespace

UpdateTrustSettings::UpdateTrustSettings(QString registryFile) : m_file(std::move(registryFile)) {}

QString UpdateTrustSettings::publisherKeys() const
{
    const RegistryData data = RegistryStore(m_file).load();
    const RegistryData::Key *key = data.key(keyPath);
    const RegistryValue *value = key ? RegistryData::value(*key, keysName) : nullptr;
    // A value of Dword type counts as no keys and gives an empty text.
    return value && value->type != RegistryValue::Dword ? value->text : QString();
}

std::optional<qint64> UpdateTrustSettings::lastSerial() const
{
    const RegistryData data = RegistryStore(m_file).load();
    const RegistryData::Key *key = data.key(keyPath);
    const RegistryValue *value = key ? RegistryData::value(*key, serialName) : nullptr;
    if (!value)
        return std::nullopt;
    // A serial may be stored as a number or as text; both are accepted.
    if (value->type == RegistryValue::Dword)
        return qint64(value->dword);
    bool ok = false;
    const qint64 serial = value->text.toLongLong(&ok);
    // A value that cannot be read keeps the strictest answer rather than none.
    return ok ? serial : std::numeric_limits<qint64>::max();
}

void UpdateTrustSettings::setLastSerial(qint64 serial)
{
    RegistryStore(m_file).update([&](RegistryData &data) {
        // Stored as decimal text rather than as a Dword; lastSerial reads either form.
        data.setValue(keyPath, serialName, RegistryValue::fromString(QString::number(serial)));
    });
}
