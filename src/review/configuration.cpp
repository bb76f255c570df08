/*
 * Builds configurations from a session's tree, from a HEX file or from a file's bytes. It answers
 * questions about a setting by masking the stored word value with that setting's mask from the
 * words table. m_values holds one value per word, in words() order, and every accessor indexes it
 * directly. with() copies the configuration and rewrites a single field of one word.
 */
#include "configuration.h"

#include "configimport.h"
#include "configsession.h"
#include "configwordlink.h"
#include "intelhex.h"

Configuration::Configuration(QString device, ConfigWords words, QList<quint32> values)
    : m_device(std::move(device)), m_words(std::move(words)), m_values(std::move(values))
{
    // Pads with zeros or truncates so there is exactly one value per word; optionOf, fieldBits and
    // with index m_values by word without a range check.
    m_values.resize(m_words.words().size());
}

Configuration Configuration::ofSession(const QString &device, const ConfigSession &session)
{
    const ConfigWords &words = session.words();
    return {device, words, words.encode(treeChoices(words, session.tree()))};
}

Configuration Configuration::ofHex(const QString &device, const ConfigWords &words,
                                   const IntelHex &hex)
{
    QList<quint32> values;
    for (const ConfigWord &word : words.words())
        values.append(hexConfigWord(hex, word, device).value_or(word.defaultValue));
    return {device, words, values};
}

Configuration Configuration::ofFile(const QByteArray &bytes, const QString &device,
                                    const ConfigSession &session)
{
    // The bytes decide the reading: what looksLikeIntelHex accepts is read as HEX, and anything
    // else takes the session's current choices.
    return looksLikeIntelHex(bytes) ? ofHex(device, session.words(), IntelHex::read(bytes))
                                    : ofSession(device, session);
}

int Configuration::optionOf(int word, int setting) const
{
    return m_words.optionOf(word, setting, m_values[word]);
}

quint32 Configuration::fieldBits(int word, int setting) const
{
    return m_values[word] & m_words.words()[word].settings[setting].mask;
}

QString Configuration::optionName(int word, int setting) const
{
    const int option = optionOf(word, setting);
    if (option >= 0) {
        const ConfigWordOption &o = m_words.option({word, setting, option});
        // The option's value comes first, then its first symbol; an option with neither falls
        // through to the hex form, like a value no option has.
        if (!o.value.isEmpty())
            return o.value;
        if (!o.symbols.isEmpty())
            return o.symbols.first();
    }
    // The hex is of the field bits in place, not shifted: a field with mask 0x60 holding both bits
    // gives "0x60", not "0x3".
    return QLatin1String("0x") + QString::number(fieldBits(word, setting), 16).toUpper();
}

Configuration Configuration::with(const ConfigChoice &choice) const
{
    Configuration changed = *this;
    const ConfigWordSetting &setting = m_words.words()[choice.word].settings[choice.setting];
    quint32 &value = changed.m_values[choice.word];
    // Only the setting's mask bits are replaced: value 0x3F7F, mask 0x0080 and option bits 0x0080
    // give 0x3FFF, and the other bits stay as they were.
    value = (value & ~setting.mask) | (m_words.option(choice).bits & setting.mask);
    return changed;
}
