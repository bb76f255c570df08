/*
 * Keeps the folder of the last picked file as an escaped string in the settings store and hands it
 * back while it still exists.
 */
#include "recentfolder.h"

#include "propsmanager.h"
#include "registrystore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString RecentFolder::get()
{
    const RegistryData stored = RegistryStore().load();
    if (const RegistryData::Key *key = stored.key(Key)) {
        if (const RegistryValue *value = RegistryData::value(*key, Value)) {
            const QString folder = TPropsManager::unescapeValue(value->text);
            // A remembered folder that is empty or no longer a directory falls through to the
            // documents folder, then to the home folder.
            if (!folder.isEmpty() && QFileInfo(folder).isDir())
                return folder;
        }
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RecentFolder::remember(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    RegistryStore().update([&folder](RegistryData &data) {
        data.setValue(Key, Value, RegistryValue::fromString(TPropsManager::escapeValue(folder)));
    });
}
