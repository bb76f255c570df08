/*
 * Imports a file into a scratch document and turns the result into a configuration, together with
 * the items the import could not match.
 */
#include "configurationfile.h"

#include "orvexerror.h"

ConfigurationFile readConfigurationFile(const QByteArray &bytes, ConfigDocument &scratch,
                                        const ImportRequest &request)
{
    const ConfigImport imported = scratch.importFile(bytes, request);
    if (imported.device.isEmpty())
        throw OrvexError(QStringLiteral("No device could be loaded for the file."));
    const ConfigSession &session = scratch.session();
    // Checked here so that a device without configuration words is reported as an error, not
    // returned as an empty Configuration.
    if (session.words().isEmpty())
        throw OrvexError(QStringLiteral("The device library has no configuration words for %1.")
                             .arg(imported.device));
    return {Configuration::ofFile(bytes, imported.device, session), imported.match.unmatched};
}
