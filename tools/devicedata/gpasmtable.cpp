/*
 * Reads gpasm's processor listing: the assembler is run once for every device, one device's block
 * is cut out, and its Config Word, Directive and Option lines are parsed. The parsed directives
 * prune settings gpasm does not accept and mark each setting's default. words() groups directives
 * under the Config Word line before them. buildFromTable builds a whole device from the listing
 * when the header has no option symbols. Every parser takes the single-device text that
 * deviceListing returns.
 */
#include "gpasmtable.h"

#include "orvexerror.h"

#include <QProcess>
#include <QRegularExpression>

namespace GpasmTable {

QString query(const QString &gpasm)
{
    QProcess process;
    process.start(gpasm, {QStringLiteral("-s")});
    // A run that does not finish within 30 seconds, or that crashes, is killed and yields an empty
    // text, which every later step treats as no table.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString deviceListing(const QString &listing, const QString &device)
{
    // "Names          : pic18f4550, p18f4550, 18f4550"
    const QString names = QStringLiteral("Names");
    // The name must be the last one on its line and follow a comma, so it cannot match as part of
    // a longer name or as a middle alias.
    const QString name = QStringLiteral(", ") + device.toLower() + QLatin1Char('\n');
    qsizetype at = 0;
    // A hit counts only on a line that starts with Names. The block then runs up to and including
    // the newline before the next Names line, or to the end of the listing.
    while ((at = listing.indexOf(name, at)) >= 0) {
        const qsizetype lineStart = listing.lastIndexOf(QLatin1Char('\n'), at) + 1;
        if (listing.mid(lineStart, names.size()) == names) {
            const qsizetype next = listing.indexOf(QLatin1String("\nNames"), at);
            return listing.mid(lineStart, next < 0 ? -1 : next + 1 - lineStart);
        }
        at += name.size();
    }
    return {};
}

namespace {

// One directive of a device's table: its options' values within the word, and the one gpasm
// marks "(default)" (-1 when the field's default value is none of them).
struct TableDirective {
    QString name;
    QList<std::pair<QString, quint32>> options;
    // Index into options of the first option marked "(default)".
    qsizetype defaultOption = -1;
    // OR of every option value: the bits this directive's options touch.
    quint32 mask = 0;
};

QList<TableDirective> readDirectives(const QString &listing)
{
    static const QRegularExpression directive(QStringLiteral("^\\s+Directive:\\s*(\\S+)"));
    static const QRegularExpression option(
        QStringLiteral("^\\s+Option:\\s*(\\S+)\\s*=\\s*0x([0-9A-Fa-f]+)(\\s*\\(default\\))?"));
    QList<TableDirective> directives;
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        if (const auto d = directive.match(line); d.hasMatch()) {
            directives.append({d.captured(1), {}, -1, 0});
        } else if (const auto o = option.match(line); o.hasMatch() && !directives.isEmpty()) {
            TableDirective &t = directives.last();
            const quint32 value = o.captured(2).toUInt(nullptr, 16);
            if (!o.captured(3).isEmpty() && t.defaultOption < 0)
                t.defaultOption = t.options.size();
            t.options.append({o.captured(1), value});
            t.mask |= value;
        }
    }
    return directives;
}

const TableDirective *findDirective(const QList<TableDirective> &directives, const QString &name)
{
    for (const TableDirective &d : directives) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

} // namespace

void dropUnknownSettings(DeviceConfig &device, const QString &listing)
{
    const QList<TableDirective> directives = readDirectives(listing);
    // An empty text, such as no gpasm or an unknown device, parses to no directives and leaves the
    // device untouched.
    if (directives.isEmpty())
        return;
    for (ConfigRegister &r : device.registers) {
        r.settings.removeIf([&](const ConfigSetting &s) {
            if (findDirective(directives, s.name))
                return false;
            device.notes.append(QStringLiteral("gpasm does not know %1; left out").arg(s.name));
            return true;
        });
    }
    // A register left without settings is removed, and main rejects a device that has no registers
    // left.
    device.registers.removeIf([](const ConfigRegister &r) { return r.settings.isEmpty(); });
}

void applyDefaults(DeviceConfig &device, const QString &listing)
{
    const QList<TableDirective> directives = readDirectives(listing);
    if (directives.isEmpty())
        return;
    for (ConfigRegister &r : device.registers) {
        for (ConfigSetting &s : r.settings) {
            const TableDirective *d = findDirective(directives, s.name);
            if (!d)
                continue;
            // Every flag is cleared first, so a directive with no marked default leaves the
            // setting with no default at all.
            for (ConfigOption &o : s.options)
                o.isDefault = false;
            if (d->defaultOption < 0) {
                device.notes.append(
                    QStringLiteral("%1: the default value is none of the options").arg(s.name));
                continue;
            }
            // Matched by value, as the old-style symbol writes it; among equal values the one
            // spelled as gpasm spells it.
            const auto &[name, value] = d->options[d->defaultOption];
            ConfigOption *chosen = nullptr;
            for (ConfigOption &o : s.options) {
                // An option qualifies when its bits, masked to the directive's bits, equal the
                // default value. Among several, a later one whose value text equals gpasm's option
                // name replaces an earlier one that does not; otherwise the first stays.
                if ((o.bits & d->mask) == value &&
                    (!chosen || (o.value == name && chosen->value != name)))
                    chosen = &o;
            }
            if (chosen)
                chosen->isDefault = true;
            else
                device.notes.append(
                    QStringLiteral("%1: no option holds the default %2").arg(s.name, name));
        }
    }
}

QList<TableWord> words(const QString &listing)
{
    static const QRegularExpression word(
        QStringLiteral("^\\s+Config Word\\s*:\\s*address = 0x([0-9A-Fa-f]+), mask = "
                       "0x([0-9A-Fa-f]+), default = 0x([0-9A-Fa-f]+)"));
    QList<TableWord> result;
    QString body;
    // Attaches the directives parsed from the lines gathered since the last Config Word line to
    // that word. Lines before the first word are never gathered.
    auto finish = [&] {
        if (!result.isEmpty()) {
            for (const TableDirective &d : readDirectives(body))
                result.last().directives.append({d.name, d.mask});
        }
        body.clear();
    };
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        if (const auto w = word.match(line); w.hasMatch()) {
            finish();
            result.append({w.captured(1).toUInt(nullptr, 16),
                           w.captured(2).toUInt(nullptr, 16),
                           w.captured(3).toUInt(nullptr, 16),
                           {}});
        } else if (!result.isEmpty()) {
            body += line + QLatin1Char('\n');
        }
    }
    finish();
    return result;
}

DeviceConfig buildFromTable(const DeviceHeader &header, const QString &listing)
{
    static const QRegularExpression range(QStringLiteral("^Config Range\\s*:\\s*0x([0-9A-Fa-f]+)"));
    static const QRegularExpression word(
        QStringLiteral("^\\s+Config Word\\s*:\\s*address = 0x([0-9A-Fa-f]+)"));
    static const QRegularExpression directive(QStringLiteral("^\\s+Directive:\\s*(\\S+)"));
    static const QRegularExpression option(
        QStringLiteral("^\\s+Option:\\s*(\\S+)\\s*=\\s*0x([0-9A-Fa-f]+)(\\s*\\(default\\))?"));

    DeviceConfig config;
    config.name = header.deviceName;
    quint32 start = 0;
    bool haveRange = false;
    ConfigSetting *setting = nullptr;
    // Closes a setting: the mask is the OR of its option values, and each option's bits become its
    // value with every other bit of the byte set. For example, values 0x00 and 0x08 give mask 0x08
    // and bits 0xF7 and 0xFF.
    auto finish = [](ConfigSetting *s) {
        if (!s)
            return;
        for (const ConfigOption &o : std::as_const(s->options))
            s->mask |= o.bits;
        for (ConfigOption &o : s->options)
            o.bits = (o.bits | ~s->mask) & 0xFF;
    };
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        if (const auto m = range.match(line); m.hasMatch()) {
            start = m.captured(1).toUInt(nullptr, 16);
            haveRange = true;
        } else if (const auto w = word.match(line); w.hasMatch() && haveRange) {
            finish(setting);
            // setting points into the last register's list, so it is dropped before a register is
            // appended, which can move that list.
            setting = nullptr;
            // Names come from the offset to the range start: 0 gives CONFIG1L, 1 gives CONFIG1H,
            // and 2 gives CONFIG2L. A word before any Config Range line is skipped.
            const quint32 n = w.captured(1).toUInt(nullptr, 16) - start;
            config.registers.append({QStringLiteral("CONFIG%1%2")
                                         .arg(n / 2 + 1)
                                         .arg(n % 2 ? QLatin1Char('H') : QLatin1Char('L')),
                                     {}});
        } else if (const auto d = directive.match(line);
                   d.hasMatch() && !config.registers.isEmpty()) {
            // A Directive before any register is ignored. Otherwise it opens a setting, and its
            // description comes from the last listed setting of the same name.
            finish(setting);
            config.registers.last().settings.append({d.captured(1), {}, 0, {}});
            setting = &config.registers.last().settings.last();
            for (const ListedSetting &listed : header.listedSettings) {
                if (listed.name == setting->name)
                    setting->description = listed.description;
            }
        } else if (const auto o = option.match(line); o.hasMatch() && setting) {
            ConfigOption opt;
            opt.value = o.captured(1);
            opt.bits = o.captured(2).toUInt(nullptr, 16);
            // The default comes straight from gpasm's mark. The description comes from the listed
            // value of the same name.
            opt.isDefault = !o.captured(3).isEmpty();
            for (const ListedSetting &listed : header.listedSettings) {
                if (listed.name != setting->name)
                    continue;
                for (const auto &value : listed.values) {
                    if (value.first == opt.value)
                        opt.description = value.second;
                }
            }
            setting->options.append(opt);
        }
    }
    finish(setting);
    // Words without directives are dropped, and none left means the listing had no usable
    // configuration words.
    config.registers.removeIf([](const ConfigRegister &r) { return r.settings.isEmpty(); });
    if (config.registers.isEmpty())
        throw OrvexError(QStringLiteral("no configuration symbols, and gpasm lists no words"));
    return config;
}

} // namespace GpasmTable
