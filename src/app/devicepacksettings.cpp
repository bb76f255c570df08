/*
 * Keeps the user's pack paths as numbered string values under one store key. Reading stops at the
 * first missing or non-string value. Writing clears the key's values and writes the list again
 * from 1, so the stored numbering never has a gap.
 */
#include "devicepacksettings.h"

#include "registrydata.h"
#include "registrystore.h"

namespace DevicePackSettings {

namespace {

QString valueName(qsizetype index)
{
    // The index is zero-based and the name is one-based: index 0 gives "Path1".
    return QStringLiteral("Path%1").arg(index + 1);
}

} // namespace

QStringList userPaths(const RegistryData &stored)
{
    QStringList paths;
    const RegistryData::Key *key = stored.key(Section);
    if (!key)
        return paths;
    // Numbered from 1 without a gap; a value of another type (a hand edit) ends the list.
    for (qsizetype i = 0;; ++i) {
        const RegistryValue *value = RegistryData::value(*key, valueName(i));
        if (!value || value->type != RegistryValue::String)
            break;
        // An empty string is left out of the result but does not end the list.
        if (!value->text.isEmpty())
            paths.append(value->text);
    }
    return paths;
}

QStringList userPaths()
{
    return userPaths(RegistryStore().load());
}

bool setUserPaths(const QStringList &paths)
{
    return RegistryStore().update([&](RegistryData &data) {
        RegistryData::Key &key = data.createKey(Section);
        key.values.clear();
        for (qsizetype i = 0; i < paths.size(); ++i)
            data.setValue(Section, valueName(i), RegistryValue::fromString(paths[i]));
    });
}

} // namespace DevicePackSettings
