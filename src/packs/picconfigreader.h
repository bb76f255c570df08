#pragma once

#include "configwords.h"
#include "deviceconfig.h"

#include <QString>
#include <optional>

class QIODevice;

// A device of a pack as the device library holds it: the tree and the words.
struct PackDevice {
    DeviceConfig config;
    ConfigWords words;
};

// Reads the configuration part of a pack's device file (edc/<DEVICE>.PIC) and nothing after it:
// the file is read as a stream up to the end of the element that holds its configuration sectors.
//
// Every configuration sector is read, the one-time-programmable second region included: its
// words are written by the same CONFIG directives. Words, fields and options become the tree and
// the words of `deviceName` ("18F47Q43"):
// - a field starts where the bit cursor stands; the cursor starts at bit 0 of each word and moves
//   on by each field's width and by each adjust point's offset, which may be negative;
// - a word's address is its own where it gives one, else the one after the previous word (adjust
//   points between words skip addresses);
// - an option's bits are the value of its condition "(field & M) == V"; where M leaves some of
//   the field's bits open, M is kept as the option's care mask for reading words back;
// - hidden fields and options (any of the three hiding attributes "true") are left out, and so
//   are options without a name; a field keeps its bits at the word's default when it is left out
//   or has no option left;
// - of several options of one field with the same name, the first in the file is kept;
// - the chip-default mark goes to the option that the word's default value selects;
// - the combinations a word must not hold are kept with the word.
class PicConfigReader {
public:
    // `displayPath` names the file in messages.
    PicConfigReader(QIODevice &file, QString displayPath);

    // The device, or nothing when the file describes a debug header rather than a device. Throws
    // OrvexError "<file>:<line>:<column>: <what>" when the file is not well-formed XML up to the
    // end of its configuration part, has no configuration part, or describes it in a way that
    // cannot be placed in the words.
    std::optional<PackDevice> read(const QString &deviceName);

private:
    QIODevice &m_file;
    QString m_displayPath;
};
