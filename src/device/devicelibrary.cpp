/*
 * Writes the device library's files and orders its catalogue. configTreeText walks a
 * DeviceConfig's registers, settings and options into tab-indented lines, with the indentation
 * depth being the tree level. treeFileBytes encodes that text and passes it through
 * Scrambler::transform, and wordsFileText puts a header comment before the words' own text. family
 * and naturalLess define the catalogue order, which catalogueText uses to sort names, drop repeats
 * and write one "PIC" line per device, with a separator line between families.
 */
#include "devicelibrary.h"

#include "scrambler.h"

#include <algorithm>

namespace {

// The text of a tree line: no leading blanks (they would count as indentation).
QString lineText(const QString &text)
{
    // Blanks at both ends are removed and inner spacing is kept, so "  HS  oscillator " becomes
    // "HS  oscillator".
    return text.trimmed();
}

void addLine(QString &out, int level, const QString &text)
{
    // Level n gives n leading tabs, so a setting at level 2 is written as "\t\tFOSC\n".
    out += QString(level, QLatin1Char('\t'));
    out += lineText(text);
    out += QLatin1Char('\n');
}

void addAttribute(QString &out, const QString &key, const QString &value)
{
    // A blank value writes nothing. Otherwise the attribute goes one level below its option, at 4,
    // as "key = value".
    if (!value.trimmed().isEmpty())
        addLine(out, 4, key + QLatin1String(" = ") + value.trimmed());
}

} // namespace

namespace DeviceLibrary {

QString configTreeText(const DeviceConfig &device)
{
    QString out;
    // Levels follow the structs: device 0, register 1, setting 2, option and setting description
    // 3, option attributes 4.
    addLine(out, 0, device.name);
    for (const ConfigRegister &reg : device.registers) {
        addLine(out, 1, reg.name);
        for (const ConfigSetting &setting : reg.settings) {
            addLine(out, 2, setting.name);
            if (!setting.description.trimmed().isEmpty())
                addLine(out, 3, QLatin1String("desc = ") + setting.description.trimmed());
            for (const ConfigOption &option : setting.options) {
                // A described option is labelled "HS - HS oscillator", an undescribed one just
                // "HS".
                const QString label =
                    option.description.trimmed().isEmpty()
                        ? option.value
                        : option.value + QLatin1String(" - ") + option.description;
                addLine(out, 3, label);
                addAttribute(out, QStringLiteral("desc"), option.description);
                addAttribute(out, QStringLiteral("__config"), option.symbol);
                addAttribute(out, QStringLiteral("legacy"), option.legacy);
                // Joins the setting and value names as "FOSC = HS". valueName in optionbyname.cpp
                // reads the value back from after the '='.
                if (!option.value.isEmpty())
                    addAttribute(out, QStringLiteral("config"),
                                 setting.name + QLatin1String(" = ") + option.value);
                if (option.isDefault)
                    addAttribute(out, QStringLiteral("default"), QStringLiteral("true"));
            }
        }
    }
    return out;
}

QByteArray encode(const QString &text)
{
    // A single code unit at 0x80 or above switches to UTF-8 with a byte-order mark. All-ASCII text
    // is written as Latin-1, which for ASCII gives the same bytes as UTF-8.
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text.toLatin1() : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray treeFileBytes(const DeviceConfig &device)
{
    // The order is build, encode, then scramble, so the scrambled bytes carry the mark when there
    // is one.
    return Scrambler::transform(encode(configTreeText(device)));
}

QString wordsFileText(const QString &deviceName, const ConfigWords &words)
{
    return QStringLiteral("; Configuration words of PIC%1: WORD NAME ADDRESS MASK "
                          "DEFAULT, SETTING NAME MASK, OPTION VALUE BITS "
                          "SYMBOL...\n")
               .arg(deviceName) +
           words.text();
}

// "16F", "16LF", "18F", "12CE": the leading digits and the letters after them, which the
// catalogue groups devices by.
QString family(const QString &name)
{
    // For "16LF1827" the digits stop at 2 and the letters at 4, giving "16LF". Only A to Z count
    // as letters. A name with no letters after its digits, such as "1234", falls back to its first
    // two characters, "12".
    qsizetype end = 0;
    while (end < name.size() && name[end].isDigit())
        ++end;
    const qsizetype letters = end;
    while (end < name.size() && name[end] >= u'A' && name[end] <= u'Z')
        ++end;
    return end > letters ? name.left(end) : name.left(2);
}

// Digit runs compare by value, so 16F84 comes before 16F628.
bool naturalLess(QStringView a, QStringView b)
{
    // For "16F84" against "16F628", the runs "16" are equal, then 'F' is equal, then "84" (two
    // digits) beats "628" (three), so the result is true.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            qsizetype si = i;
            qsizetype sj = j;
            // Leading zeros are skipped but at least one digit is kept, so "07" and "7" compare
            // equal in value and the walk goes on past them.
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            const QStringView na = a.sliced(si, ei - si);
            const QStringView nb = b.sliced(sj, ej - sj);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // When one name runs out, the one with fewer characters left sorts first, so "16F" comes
    // before "16F84".
    return a.size() - i < b.size() - j;
}

QString catalogueText(QStringList deviceNames)
{
    std::sort(deviceNames.begin(), deviceNames.end(), [](const QString &a, const QString &b) {
        const QString fa = family(a);
        const QString fb = family(b);
        // Family decides first ("16F" before "18F"), and only names of one family compare whole.
        return fa != fb ? naturalLess(fa, fb) : naturalLess(a, b);
    });
    // Removes each name that equals the one just before it after the sort.
    deviceNames.erase(std::unique(deviceNames.begin(), deviceNames.end()), deviceNames.end());
    QString out;
    QString current;
    for (const QString &name : std::as_const(deviceNames)) {
        const QString f = family(name);
        // Separators go between families only: the MCU box shows the file's first line at start.
        if (!out.isEmpty() && f != current)
            out += QLatin1String(";---- PIC") + f + QLatin1Char('\n');
        current = f;
        // Puts back the "PIC" prefix that stripCatalogueEntries cuts when the catalogue is loaded.
        out += QLatin1String("PIC") + name + QLatin1Char('\n');
    }
    return out;
}

} // namespace DeviceLibrary
