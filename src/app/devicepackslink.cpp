/*
 * Connects a DevicePacks object to the window. Its status text goes to the status bar, and each
 * packs change passes the loader's data folders to the document and refills the MCU box. Every
 * connection uses `window` as its context object.
 */
#include "devicepackslink.h"

#include "configdocument.h"
#include "devicepacks.h"
#include "mcucombobox.h"
#include "startuptrace.h"

#include <QStatusBar>

DevicePacksLink::DevicePacksLink(QObject *window, DevicePacks *packs, ConfigDocument *document,
                                 McuComboBox *mcuBox, const QStringList *libraryEntries,
                                 QStatusBar *status)
{
    QObject::connect(packs, &DevicePacks::statusChanged, window, [status](const QString &text) {
        if (text.isEmpty())
            status->clearMessage();
        else
            status->showMessage(text);
    });
    QObject::connect(packs, &DevicePacks::packsChanged, window,
                     [packs, document, mcuBox, libraryEntries] {
                         document->setPackFolders(packs->loader().dataFolders());
                         // `libraryEntries` is read through its pointer at each change, so the box
                         // gets that list's contents at that moment.
                         packs->fillMcuBox(mcuBox, *libraryEntries);
                         StartupTrace::mark("device packs");
                     });
}
