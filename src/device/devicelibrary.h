#pragma once

#include "configwords.h"
#include "deviceconfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The device library's files: the catalogue, each device's configuration tree and its words. The
// library built from the assembler's headers and the devices read from packs are written alike.
namespace DeviceLibrary {

// The indented tree text (one tab per level) of a device, ending in a line break.
QString configTreeText(const DeviceConfig &device);

// UTF-8; with a byte-order mark only when the text is not plain ASCII, so that a reader without
// the mark would not take it for Windows-1252.
QByteArray encode(const QString &text);

// The bytes of PIC<mcu>.cfgtree: the tree text, encoded and scrambled.
QByteArray treeFileBytes(const DeviceConfig &device);

// The text of PIC<mcu>.words: a comment line naming the device and the fields, then the words.
QString wordsFileText(const QString &deviceName, const ConfigWords &words);

// "16F", "16LF", "18F", "12CE": the family a device's catalogue group is named after.
QString family(const QString &deviceName);

// Device names in catalogue order: digit runs compare by value, so 16F84 comes before 16F628.
bool naturalLess(QStringView a, QStringView b);

// "PIC" + name per line, grouped by family, with a ";" line opening each group.
QString catalogueText(QStringList deviceNames);

} // namespace DeviceLibrary
