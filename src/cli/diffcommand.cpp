// orvex-cli diff: two configurations of one device compared setting by setting, then word by
// word; either is a configuration text or firmware HEX file, or the device's own choices.

#include "clicommands.h"
#include "clidevice.h"
#include "comparison.h"
#include "configtext.h"
#include "generateoptions.h"
#include "intelhex.h"
#include "orvexerror.h"
#include "textfile.h"

namespace {

QString hex(quint32 value)
{
    return QLatin1String("0x") + QString::number(value, 16).toUpper();
}

bool namesDevice(const QByteArray &bytes)
{
    return !looksLikeIntelHex(bytes) && !readConfigText(TextFile::decode(bytes)).devices.isEmpty();
}

} // namespace

int runDiff(const QStringList &args)
{
    GenerateOptions choices;
    const CliChoicesAndFiles taken = takeChoicesAndFiles(args, choices, QStringLiteral("diff"));
    const QString &mcu = taken.device;
    const QStringList &files = taken.rest;
    const bool chooses = taken.chooses;
    // One file is compared with the device's choices (the chip defaults without --choose), as
    // the window compares a file with the tree.
    const bool withChoices = files.size() == 1;
    if (withChoices && mcu.isEmpty())
        throw UsageError{QStringLiteral(
            "diff --device MCU [--choose ...] FILE compares FILE with MCU's choices")};
    if (files.size() != (withChoices ? 1 : 2) || (chooses && !withChoices))
        throw UsageError{QStringLiteral("diff takes two files, or --device MCU, its choices and "
                                        "one file")};

    Configuration ours;
    Configuration theirs;
    int unread = 0;
    if (withChoices) {
        CliDevice device;
        QByteArray bytes;
        if (!device.load(mcu) || !choices.apply(device.document) ||
            !cliConfiguration(device, mcu, ours) || !readCliFile(files.first(), bytes) ||
            !cliConfiguration(bytes, mcu, QStringLiteral("unread\t%1\t").arg(files.first()), theirs,
                              unread))
            return ExitUsage;
    } else {
        QByteArray bytes[2];
        for (int f = 0; f < 2; ++f) {
            if (!readCliFile(files[f], bytes[f]))
                return ExitUsage;
        }
        // A file that names no device (a HEX file names none) goes into --device or the device
        // the other file names, so a file that names one is read first.
        const int first = namesDevice(bytes[0]) || !namesDevice(bytes[1]) ? 0 : 1;
        Configuration read[2];
        for (int f : {first, 1 - first}) {
            if (!cliConfiguration(bytes[f], mcu, QStringLiteral("unread\t%1\t").arg(files[f]),
                                  read[f], unread, f == first ? QString() : read[first].device()))
                return ExitUsage;
        }
        ours = read[0];
        theirs = read[1];
    }

    Comparison comparison;
    try {
        comparison = Comparison::of(ours, theirs);
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitUsage;
    }
    for (const SettingDifference &d : comparison.settings())
        printOut(d.setting + QLatin1Char('\t') + d.ourOption + QLatin1Char('\t') + d.theirOption);
    for (const WordDifference &d : comparison.words())
        printOut(d.name + QLatin1Char('\t') + hex(d.address) + QLatin1Char('\t') + hex(d.ours) +
                 QLatin1Char('\t') + hex(d.theirs));
    // Unread items may hide a difference, so the answer is no answer.
    if (unread > 0)
        return ExitUsage;
    return comparison.isSame() ? ExitOk : ExitFailure;
}
