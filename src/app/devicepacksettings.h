#pragma once

#include <QString>
#include <QStringList>

class RegistryData;

// The pack paths the user added in the window (folders of packs, pack folders, .atpack files),
// kept in the settings store as "Path1", "Path2", ... under one key of their own.
namespace DevicePackSettings {

inline const QString Section = QStringLiteral("Software\\Tarnwell\\Orvex\\DevicePacks");

QStringList userPaths(const RegistryData &stored);
// Reads the store.
QStringList userPaths();
// Replaces the stored list; false when the store could not be written.
bool setUserPaths(const QStringList &paths);

} // namespace DevicePackSettings
