#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// One value of a field, as the device's header defines it: the value name CONFIG writes, the
// field's bits (within the field mask) and every old-style symbol the header gives that value.
struct ConfigWordOption {
    QString value; // "HS"; empty when only symbols name it
    quint32 bits = 0;
    QStringList symbols; // "_FOSC_HS", "_HS_OSC"
    // The field's bits that tell this option, when it leaves some open ("(field & 0x2) == 0":
    // 00 and 01 are both this option); 0 when every bit of the field counts. Choosing the option
    // writes `bits` all the same.
    quint32 careMask = 0;
};

struct ConfigWordSetting {
    QString name; // "FOSC"
    quint32 mask = 0;
    QList<ConfigWordOption> options;
};

// A combination of bits the device must not be given ("PWRT and BOD are in conflict"): the word
// holds it when (word & mask) == value.
struct IllegalBits {
    quint32 mask = 0;
    quint32 value = 0;
    QString text;
};

struct ConfigWord {
    QString name; // as the header names it: "CONFIG1H", "_CONFIG1", "CONFIG"
    quint32 address = 0;
    quint32 mask = 0;         // implemented bits
    quint32 defaultValue = 0; // what an unprogrammed chip holds
    QList<ConfigWordSetting> settings;
    QList<IllegalBits> illegal;
};

// An option of the device, by position: words()[word].settings[setting].options[option].
struct ConfigChoice {
    int word = -1;
    int setting = -1;
    int option = -1;
    friend bool operator==(const ConfigChoice &, const ConfigChoice &) = default;
};

// A field holding a value that none of its options has.
struct UnknownFieldValue {
    int word = -1;
    int setting = -1;
    QString settingName;
    quint32 value = 0; // the field's bits
};

struct DecodedWord {
    QList<ConfigChoice> choices; // one per setting that has an option for its bits
    QList<UnknownFieldValue> unknown;
};

// A device's configuration words and the bits of every option: the one place that turns choices
// into word values and word values into choices.
class ConfigWords {
public:
    ConfigWords() = default;
    explicit ConfigWords(QList<ConfigWord> words) : m_words(std::move(words)) {}

    // "PIC\PIC<mcu>.words", beside the device's tree file.
    static QString filePath(const QString &mcuName);
    // Reads the device's words file; a device without one has no words. Throws OrvexError when
    // the file cannot be read or is malformed.
    static ConfigWords load(const QString &mcuName, const QString &dataFolder = QString());
    // Throws OrvexError naming the line of the first malformed entry.
    static ConfigWords parse(QStringView text);
    // The file text parse() reads.
    QString text() const;

    bool isEmpty() const { return m_words.isEmpty(); }
    const QList<ConfigWord> &words() const { return m_words; }
    const ConfigWordOption &option(const ConfigChoice &c) const;

    // Every word starts from its default value; each chosen option replaces its field's bits, so
    // a setting without a choice keeps the chip default. Values in the order of words().
    QList<quint32> encode(const QList<ConfigChoice> &choices) const;
    // Per field of the word, the option whose bits the value holds; a field value no option has
    // is reported, never guessed, unless it is the chip's own default: such a field is left
    // unchosen, which is what leaves it at that value.
    DecodedWord decode(int word, quint32 value) const;
    // The option of the setting whose bits equal the field's bits (`value` masked to the field),
    // else the first whose care mask finds its bits there; -1 when none does.
    int optionOf(int word, int setting, quint32 value) const;

    // By name, ignoring case and a leading underscore ("_CONFIG1H" finds "CONFIG1H"); -1 if none.
    int wordIndex(QStringView name) const;
    // The option of setting `setting` (ignoring case) whose value name is `value`.
    std::optional<ConfigChoice> findOption(QStringView setting, QStringView value) const;
    // The option that has `symbol` among its symbols, ignoring case.
    std::optional<ConfigChoice> findSymbol(QStringView symbol) const;
    // The option whose bits are all ones in the field: what old-style text leaves in a field it
    // does not name. -1 when no option has that value.
    int erasedOption(int word, int setting) const;

private:
    QList<ConfigWord> m_words;
};
