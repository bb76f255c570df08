#include "clidevice.h"

#include "clicommands.h"
#include "orvexerror.h"

CliDevice::CliDevice() : document(cliDataFolder())
{
    document.setLexerLibrary(&library);
}

const TagList *CliDevice::configBits() const
{
    return FirstConditionTags(library.AnalyzerForFile(u"a.asm"), ConfigDocument::OldStyleNamesRule);
}

const TagList *CliDevice::newConfigBits() const
{
    return FirstConditionTags(library.AnalyzerForFile(u"a.asm"), ConfigDocument::NewStyleNamesRule);
}

bool CliDevice::load(const QString &mcuName)
{
    try {
        if (document.loadDevice(mcuName))
            return true;
        printErr(QStringLiteral("No device loaded for \"%1\".").arg(mcuName));
    } catch (const OrvexError &e) {
        printErr(e.message());
    }
    return false;
}
