#pragma once

#include <QString>
#include <QStringList>

// The MCU box's content: its list entries and, separately, the text it displays.
struct DeviceCatalogue {
    QStringList entries{QString()}; // design time: one empty entry
    QString text = QStringLiteral("Select an MCU");
};

inline const QString DeviceCataloguePath = QStringLiteral("PIC\\DEVICES.txt");

// Fills the catalogue from the device list file: every line becomes an entry, the box displays the
// first line as read, then the "PIC17" entries are dropped and the "PIC" prefix is cut (keeping at
// most 20 characters). Throws OrvexError when the file cannot be opened, leaving `catalogue` as it
// was. A relative path is read from `dataFolder` (the working directory when empty).
void LoadDeviceCatalogue(DeviceCatalogue &catalogue, const QString &path = DeviceCataloguePath,
                         const QString &dataFolder = QString());

// The walk of LoadDeviceCatalogue over the entries alone.
void stripCatalogueEntries(QStringList &entries);

// The entries (as the walk leaves them) with every device of `added` they lack put in its family's
// place: among the devices of its family in natural order ("16F84" before "16F628"), or as a new
// group, opened by a ";---- PIC<family>" line, among the families. A device is listed once, under
// the spelling of its first listing (names compare without regard to case); the other lines of
// `entries` stay as they are.
QStringList mergeCatalogueEntries(const QStringList &entries, const QStringList &added);

// The walked entries of every folder's catalogue in turn, empty folders and those whose catalogue
// cannot be read left out: the devices of the installed packs.
QStringList packCatalogueEntries(const QStringList &packFolders);
