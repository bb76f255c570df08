#pragma once

#include "configdocument.h"
#include "configuration.h"
#include "generateoptions.h"
#include "syntaxmanager.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A device loaded the way the window loads it, filling the configuration-name lists of the
// library's MPASM lexer.
class CliDevice {
public:
    CliDevice();

    SyntaxManager library;
    ConfigDocument document;

    // Runs the load; prints the error and returns false when nothing was loaded.
    bool load(const QString &mcuName);
};

// The file's bytes ("-" is standard input); prints why and returns false when it cannot be read.
bool readCliFile(const QString &path, QByteArray &bytes);

// The MCU box's entries, to spell a device a text names; empty without a catalogue.
QStringList cliCatalogueEntries();

// Where a command-line file goes: into `mcu` when one is given, else into the device its text
// names, spelled as the catalogue spells it.
ImportRequest cliImportRequest(const QString &mcu);

// Imports a file's configuration text or HEX file into `device` as cliImportRequest(mcu) says.
// Prints why and returns false when it cannot be imported.
bool importCliBytes(CliDevice &device, const QByteArray &bytes, const QString &mcu,
                    ConfigImport &imported);
// The same after reading FILE ("-" is standard input) into `bytes`.
bool importCliFile(CliDevice &device, const QString &path, const QString &mcu, QByteArray &bytes,
                   ConfigImport &imported);

// The configuration a file's bytes hold, imported as importCliBytes does. Each item that could
// not be read, user ID locations aside, is printed on stderr as `unreadPrefix` followed by
// LINE<TAB>TEXT<TAB>REASON, and counted in `unread`. Without `mcu`, a file that names no device
// (a HEX file names none) goes into `fallback` when one is given. Prints why and returns false
// when the file cannot be imported or its device has no configuration words.
bool cliConfiguration(const QByteArray &bytes, const QString &mcu, const QString &unreadPrefix,
                      Configuration &configuration, int &unread, const QString &fallback = {});
// The configuration of a device loaded with its choices, or of the file whose bytes were
// imported into it; prints why and returns false when the device has no configuration words.
bool cliConfiguration(const CliDevice &device, const QString &mcu, Configuration &configuration,
                      const QByteArray *importedFile = nullptr);

// Whether the one argument of a command that takes MCU or FILE names a file: "-", or a file that
// is there and no device of the library.
bool namesCliFile(const QString &argument);

// The arguments of a command that reads a device's choices or files: --device MCU, --choose and
// --unselect (taken into `choices`), and the rest in order. Throws UsageError for another option,
// naming `command`.
struct CliChoicesAndFiles {
    QString device;
    QStringList rest;
    bool chooses = false; // --choose or --unselect was given
};
CliChoicesAndFiles takeChoicesAndFiles(const QStringList &args, GenerateOptions &choices,
                                       const QString &command);
