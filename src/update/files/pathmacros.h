#pragma once

#include <QString>
#include <functional>
#include <optional>

// The folders the path macros of the control file name, as full native paths.
struct SpecialFolders {
    QString win; // WIN
    QString sys; // SYS
    QString app; // APP: the folder of the running program
    QString tmp; // TMP: the update temporary folder
    QString doc; // DOC: documents, or the temporary path when there is none
    QString pf;  // PF: $ProgramFiles as written
    QString lad; // LAD: local application data; empty when the system cannot give it

    // The folders of this machine; tmp must be filled in by the caller.
    static SpecialFolders system();
};

// A folder as a macro inserts it: a '\' appended when missing, then a rooted folder ("C:\dir\",
// "/opt/orvex/") loses it again; anything else, a bare root too, gets "." ("C:\.", "/.").
QString normaliseMacroFolder(const QString &folder);

// The raw folder a macro name stands for, without normalisation; nothing for an unknown name.
// LAD without a folder throws OrvexError "Could not find Local Application Data folder location.".
std::optional<QString> macroFolder(const QString &upperName, const SpecialFolders &folders);

// ConvertPrefix: the normalised folder for a macro name (any case); "." for an unknown name.
QString convertPrefix(const QString &name, const SpecialFolders &folders);

// ExpandPrefixes after OnConvertPrefix: replaces each {NAME} by convert(NAME upper-cased) when that
// is non-empty and scans the inserted text again. An unmatched '{' stays.
QString expandPrefixes(const QString &text, const std::function<QString(const QString &)> &convert);
