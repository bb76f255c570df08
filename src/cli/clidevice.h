#pragma once

#include "configdocument.h"
#include "syntaxmanager.h"

#include <QString>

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
