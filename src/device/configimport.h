#pragma once

#include "configtext.h"
#include "configwords.h"
#include "intelhex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Tree;
class TreeNode;

// A value of the text that names one option of the loaded device.
struct MatchedChoice {
    int line = 0;
    QString text;
    TreeNode *option = nullptr;
};

struct ConfigTextMatch {
    QList<MatchedChoice> choices; // one per setting, in the order of the text
    // Fields of words that old-style text writes without naming them: the assembler leaves their
    // bits set, which is the option whose bits are all ones there.
    QList<MatchedChoice> implied;
    QList<UnmatchedItem> unmatched; // by line
};

// Matches what was read against the device's tree, ignoring case and blanks: a CONFIG NAME = VALUE
// names the option of setting NAME whose "config" attribute is that assignment, an old-style symbol
// the option whose "__config" or "legacy" attribute it is. The first value a setting gets wins.
// `deviceName` is the loaded device; a text naming another one is reported. With the device's
// words, every symbol the header defines is known, and the fields a written word leaves unnamed
// are implied.
ConfigTextMatch matchConfigText(const ConfigTextReading &reading, const Tree &tree,
                                const QString &deviceName, const ConfigWords &words = {});

// The configuration words a firmware HEX file holds at the device's addresses, decoded into
// options; a word the file does not set keeps its default. PIC18 words are single bytes at their
// addresses, the others two bytes at twice their word address.
ConfigTextMatch matchIntelHex(const IntelHex &hex, const Tree &tree, const ConfigWords &words,
                              const QString &deviceName);

// The value a firmware file gives one of the device's words, bits the chip does not implement
// included; nullopt when the file does not set all of its bytes.
std::optional<quint32> hexConfigWord(const IntelHex &hex, const ConfigWord &word,
                                     const QString &deviceName);

// Whether the file sets any of the device's configuration words: a program without them leaves
// the configuration to the programmer, so it holds nothing to import.
bool holdsConfigWords(const IntelHex &hex, const ConfigWords &words, const QString &deviceName);

// Whether the text holds anything configuration-like at all: values, or items that were not
// understood.
bool hasConfigText(const ConfigTextReading &reading);

// The device the text names first, as the catalogue spells it when it lists it ("p18f4550" gives
// the entry "18F4550"), otherwise normalized; empty when the text names none.
QString deviceNamedIn(const ConfigTextReading &reading, const QStringList &catalogueEntries);

// Whether the device library holds a tree file for `mcuName`.
bool deviceTreeExists(const QString &mcuName, const QString &dataFolder = QString());

// One line per unmatched item: "LINE<TAB>TEXT<TAB>REASON", tabs inside the text made spaces.
QString unmatchedLine(const UnmatchedItem &item);
