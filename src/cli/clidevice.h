#pragma once

#include "configdocument.h"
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
