#include "clidevice.h"

#include "clicommands.h"
#include "orvexerror.h"

CliDevice::CliDevice()
{
    session.configNamesCopied = [this](const ConfigNameLists &names) {
        const SyntAnalyzer *mpasm = library.AnalyzerForFile(u"a.asm");
        addRuleWords(mpasm, QStringLiteral("Config Bits"), names.configBits);
        addRuleWords(mpasm, QStringLiteral("NewStyle Config Bits"), names.newConfigBits);
    };
}

const TagList *CliDevice::configBits() const
{
    return FirstConditionTags(library.AnalyzerForFile(u"a.asm"), QStringLiteral("Config Bits"));
}

const TagList *CliDevice::newConfigBits() const
{
    return FirstConditionTags(library.AnalyzerForFile(u"a.asm"),
                              QStringLiteral("NewStyle Config Bits"));
}

bool CliDevice::load(const QString &mcuName)
{
    try {
        if (session.ADD_ButtonClick(mcuName))
            return true;
        printErr(QStringLiteral("No device loaded for \"%1\".").arg(mcuName));
    } catch (const OrvexError &e) {
        printErr(e.message());
    }
    return false;
}
