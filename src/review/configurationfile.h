#pragma once

#include "configdocument.h"
#include "configuration.h"

#include <QByteArray>
#include <QList>

// A configuration read from a file, with what the file held that could not be read.
struct ConfigurationFile {
    Configuration configuration;
    QList<UnmatchedItem> unmatched;
};

// Reads configuration text (any style import reads) or a firmware HEX file into the device
// `request` names (else the one the text names), through `scratch`, whose device and choices it
// replaces: pass a document of its own, never the one a view shows. Throws OrvexError as
// ConfigDocument::importFile does, and when the device has no configuration words.
ConfigurationFile readConfigurationFile(const QByteArray &bytes, ConfigDocument &scratch,
                                        const ImportRequest &request);
