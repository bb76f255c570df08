#include "configurationfile.h"

#include "intelhex.h"
#include "orvexerror.h"

ConfigurationFile readConfigurationFile(const QByteArray &bytes, ConfigDocument &scratch,
                                        const ImportRequest &request)
{
    const ConfigImport imported = scratch.importFile(bytes, request);
    if (imported.device.isEmpty())
        throw OrvexError(QStringLiteral("No device could be loaded for the file."));
    const ConfigSession &session = scratch.session();
    if (session.words().isEmpty())
        throw OrvexError(QStringLiteral("The device library has no configuration words for %1.")
                             .arg(imported.device));
    ConfigurationFile file;
    // A firmware file is taken as the bytes it holds, so that a field holding a value no option
    // has still compares by its bits.
    file.configuration =
        looksLikeIntelHex(bytes)
            ? Configuration::ofHex(imported.device, session.words(), IntelHex::read(bytes))
            : Configuration::ofSession(imported.device, session);
    for (const UnmatchedItem &item : imported.match.unmatched) {
        if (item.problem != ConfigTextProblem::IdLocation)
            file.unmatched.append(item);
    }
    return file;
}
