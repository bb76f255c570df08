#pragma once

#include <QStringList>

class ConfigDocument;
class DevicePacks;
class McuComboBox;
class QObject;
class QStatusBar;

// The installed packs as the window shows them: a scan's progress in the status bar, and the
// devices it found in the document's search and the MCU box's list. The packs are read only
// after the window's first paint: even a check of the cache would hold it back. The links end
// when `window` disconnects from its children.
class DevicePacksLink {
public:
    DevicePacksLink(QObject *window, DevicePacks *packs, ConfigDocument *document,
                    McuComboBox *mcuBox, const QStringList *libraryEntries, QStatusBar *status);
};
