/*
 * Reads and writes named values under one registry key, opening the registry file anew for each
 * access, and turns LastDate and LastTime into one date.
 */
#include "rememberedupdate.h"

#include "registrystore.h"
#include "updatedate.h"

RememberedUpdate::RememberedUpdate(QString registryFile, QString keyPath)
    : m_file(std::move(registryFile)), m_key(std::move(keyPath))
{
}

QString RememberedUpdate::value(const QString &name) const
{
    RegistryStore store(m_file);
    const RegistryData::Key key = store.openKey(m_key);
    const RegistryValue *value = RegistryData::value(key, name);
    if (value == nullptr)
        return {};
    // A DWORD value reads as its decimal text; a missing value as empty text.
    return value->type == RegistryValue::Dword ? QString::number(value->dword) : value->text;
}

void RememberedUpdate::setValue(const QString &name, const QString &value)
{
    RegistryStore store(m_file);
    store.update(
        [&](RegistryData &data) { data.setValue(m_key, name, RegistryValue::fromString(value)); });
}

QDateTime RememberedUpdate::lastDate() const
{
    QDateTime result = noUpdateDate();
    // The date is read with the pattern dd/mm/yyyy and the system date separator; a stored time is
    // added even when the date fell back to the no-update date.
    if (const auto d = parseShortDate(value(QStringLiteral("LastDate")),
                                      QStringLiteral("dd/mm/yyyy"), systemDateSeparator))
        result = QDateTime(*d, QTime(0, 0));
    if (const auto t = parseShortTime(value(QStringLiteral("LastTime")), systemTimeSeparator))
        result = result.addMSecs(t->msecsSinceStartOfDay());
    return result;
}

void RememberedUpdate::setLastDate(const QDateTime &date)
{
    setValue(QStringLiteral("LastDate"), formatShortDate(date.date()));
    // Midnight is not stored; a missing LastTime reads back as midnight.
    if (date.time() != QTime(0, 0))
        setValue(QStringLiteral("LastTime"), formatShortTime(date.time()));
}

QString RememberedUpdate::lastUrl() const
{
    return value(QStringLiteral("LastURL"));
}

void RememberedUpdate::setLastUrl(const QString &url)
{
    setValue(QStringLiteral("LastURL"), url);
}
