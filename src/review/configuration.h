#pragma once

#include "configwords.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ConfigSession;
class IntelHex;

// One device's configuration as the chip would hold it: the value of each of its configuration
// words. Text, a firmware file and the choices in a tree all come down to this, so two
// configurations written differently compare by what they program.
class Configuration {
public:
    Configuration() = default;
    // `values` in the order of words.words().
    Configuration(QString device, ConfigWords words, QList<quint32> values);

    // The words the tree's choices give (a setting without a choice holds its default).
    static Configuration ofSession(const QString &device, const ConfigSession &session);
    // The words a firmware file holds at the device's addresses, bits it does not implement
    // included; a word the file does not set is the chip default.
    static Configuration ofHex(const QString &device, const ConfigWords &words,
                               const IntelHex &hex);

    // What a file imported into the session holds: a firmware file's words as its bytes give
    // them (a field holding a value no option has still compares by its bits), else the session's.
    static Configuration ofFile(const QByteArray &bytes, const QString &device,
                                const ConfigSession &session);

    const QString &device() const { return m_device; }
    const ConfigWords &words() const { return m_words; }
    const QList<quint32> &values() const { return m_values; }
    bool isEmpty() const { return m_words.isEmpty(); }

    // The option the setting's field holds; -1 when it holds a value no option has.
    int optionOf(int word, int setting) const;
    // The field's bits, in place within the word.
    quint32 fieldBits(int word, int setting) const;
    // The option's name as CONFIG writes it (else its first symbol), or the field's bits in
    // hexadecimal ("0x60") when no option has them.
    QString optionName(int word, int setting) const;
    // The same configuration with `choice` made.
    Configuration with(const ConfigChoice &choice) const;

private:
    QString m_device;
    ConfigWords m_words;
    QList<quint32> m_values;
};
