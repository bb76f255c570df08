#pragma once

#include "deviceconfig.h"
#include "deviceheader.h"

#include <QString>

// gpasm's own table of a device's configuration words (`gpasm -s -p DEVICE`): the directives it
// accepts, and each word's default value, which is not always all bits set. Some PIC18 headers
// list the CONFIG settings without any option symbols; the table gives their words and bits.
namespace GpasmTable {

// One configuration word of the table, with the bits of each directive it holds.
struct TableWord {
    quint32 address = 0;
    quint32 mask = 0;
    quint32 defaultValue = 0;
    QList<std::pair<QString, quint32>> directives; // name, the bits its options use
};

// Runs gpasm once and returns its listing of every processor, or an empty text when it cannot
// be run.
QString query(const QString &gpasm);

// The part of the listing about one device ("18F4550"), or an empty text.
QString deviceListing(const QString &listing, const QString &device);

// Settings that gpasm's table for the device does not know (fields a header adds on its own)
// cannot be written as CONFIG directives; they are removed, and named in the device's notes.
// A device the table has no words for keeps all its settings.
void dropUnknownSettings(DeviceConfig &device, const QString &listing);

// The chip default of every setting the table has a directive for is the option whose value
// the table marks "(default)", and no other; a field whose default value is none of the options
// gets no default. A device the table has no words for keeps the erased-state defaults.
void applyDefaults(DeviceConfig &device, const QString &listing);

// Places the header's listed settings into the words of the table: register names "CONFIG1L",
// "CONFIG1H", ... count from the start of the configuration range; option bits are given as a
// symbol would be (the field's bits, all others set); the default is the one the table marks.
// Throws OrvexError when the table has no configuration words.
DeviceConfig buildFromTable(const DeviceHeader &header, const QString &listing);

// The device's words in address order; empty when the table has none.
QList<TableWord> words(const QString &listing);

} // namespace GpasmTable
