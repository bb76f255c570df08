#pragma once

#include "configuration.h"

#include <QList>
#include <QString>

// A setting whose field holds different options in the two configurations.
struct SettingDifference {
    QString setting;
    QString ourOption; // as Configuration::optionName writes it
    QString theirOption;
    // The options by position; option -1 where the field holds a value no option has. The tree's
    // node for `theirs` (treeOption) is what choosing takes the other configuration's option.
    ConfigChoice ours;
    ConfigChoice theirs;
};

// A word whose implemented bits differ.
struct WordDifference {
    int word = -1;
    QString name;
    quint32 address = 0;
    quint32 mask = 0; // implemented bits
    quint32 ours = 0; // implemented bits only
    quint32 theirs = 0;
};

// Two configurations of one device compared setting by setting, by the option each resolves to,
// then word by word over the implemented bits: spelling, order, aliases and bits the chip does not
// implement make no difference.
class Comparison {
public:
    // Throws OrvexError when the two are not configurations of the same device.
    static Comparison of(const Configuration &ours, const Configuration &theirs);

    const QList<SettingDifference> &settings() const { return m_settings; }
    const QList<WordDifference> &words() const { return m_words; }
    bool isSame() const { return m_settings.isEmpty() && m_words.isEmpty(); }

private:
    QList<SettingDifference> m_settings;
    QList<WordDifference> m_words;
};
