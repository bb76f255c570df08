#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Configuration text as people write it, read without knowing the device: the CONFIG assignments
// and #pragma config lines of C sources, the __CONFIG symbols and numbers (also those gathered in
// cfg variables) and the places that name a device.
// Matching against a device's tree is done by matchConfigText (configimport.h).

// Why an item of the text was not taken.
enum class ConfigTextProblem {
    UnknownSetting,  // CONFIG NAME = ...: the device has no setting NAME
    UnknownValue,    // CONFIG NAME = VALUE: the setting has no such value
    UnknownSymbol,   // __CONFIG _SYM: no option has that symbol
    RawNumber,       // a number where a symbol was expected
    SecondValue,     // a setting already took another value from this text
    WrongRegister,   // the symbol belongs to another register than the directive names
    UnknownRegister, // the directive names a register the device does not have
    Malformed,       // not a NAME = VALUE assignment, or a directive with nothing to read
    OtherDevice,     // the text names another device than the one imported into
    IdLocation,      // IDLOCn = value: a user ID location, which the configuration does not hold
};

struct UnmatchedItem {
    int line = 0; // from 1
    QString text; // the item as written
    ConfigTextProblem problem = ConfigTextProblem::Malformed;
    QString reason; // for the user
};

// One value as written: a new-style NAME = VALUE or an old-style symbol or number.
struct ConfigTextValue {
    int line = 0;
    QString text;
    bool oldStyle = false;
    QString name;         // new style: the setting name as written
    QString value;        // new style: the value; old style: the symbol or number as written
    QString registerName; // old style: the register the directive names ("_CONFIG1H"), or empty
    int registerLine = 0;
    // Old style: the operand is a number (in the radix LIST r= or RADIX set before it), bits of
    // the word it is ANDed into. #pragma config: the value is a C integer; NAME may then be a
    // setting ("WDTPS = 32768") or a whole word ("CONFIG1L = 0x20"), which only the device tells.
    // CONFIG: the value is an assembler number ("CONFIG CONFIG2L = 18H"), which only a whole
    // word takes.
    bool isNumber = false;
    bool wordOnly = false;
    quint32 number = 0;
    // Old style: the directive gives the word's address ("__CONFIG H'2007', ...") instead of a
    // name.
    bool hasRegisterAddress = false;
    quint32 registerAddress = 0;
};

struct DeviceMention {
    int line = 0;
    QString text; // the line as written, trimmed
    QString name; // the device name as written ("p18f4550" stays as it is)
};

struct ConfigTextReading {
    QList<DeviceMention> devices;
    QList<ConfigTextValue> values;
    QList<UnmatchedItem> unmatched; // what no device could match (numbers, malformed items)
};

ConfigTextReading readConfigText(QStringView text);

// `name` upper-cased without blanks and without a leading "PIC" or "P" before a digit, so that
// "p18f4550", "PIC18F4550" and "18F4550" compare equal.
QString normalizedDeviceName(const QString &name);
