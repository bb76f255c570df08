#pragma once

#include <QString>

// The folder the Import and Export file dialogs start in: the one a file was last imported from
// or exported to, kept in the settings store as soon as it is used, else the user's documents
// folder. Never the working folder, which holds the device library.
class RecentFolder {
public:
    static inline const QString Key = QStringLiteral("Software\\Tarnwell\\Orvex");
    static inline const QString Value = QStringLiteral("LastFolder");

    // A folder that exists: the remembered one, else the documents folder, else the home folder.
    static QString get();
    // Remembers the folder that holds `file`.
    static void remember(const QString &file);
};
