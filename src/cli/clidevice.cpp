#include "clidevice.h"

#include "clicommands.h"
#include "orvexerror.h"

CliDevice::CliDevice() : document(cliDataFolder())
{
    document.setLexerLibrary(&library);
}

bool CliDevice::load(const QString &mcuName)
{
    try {
        document.openDevice(mcuName);
        return true;
    } catch (const OrvexError &e) {
        printErr(e.message());
    }
    return false;
}
