#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The words of the version page, from the wizard's language.
struct VersionPageWords {
    QString newVersionFound;     // "New version found"
    QString currentVersion;      // "Current version"
    QString newVersion;          // "New version"
    QString noNewVersion;        // "No new version available."
    QString newVersionAvailable; // "New version available."
};

// What the version check found.
struct VersionCheckOutcome {
    int result = 0; // TWebUpdate::DoVersionCheck's answer
    QDateTime installedDate;
    QDateTime releaseDate;
    QString installedVersion;
    QString releaseVersion;
    QString description;
};

// The text of the version page for a check's outcome, dates in the locale's short format; lines
// break with '\n'. Empty for an answer that is no version check result.
QString versionPageText(const VersionPageWords &words, const VersionCheckOutcome &outcome,
                        const QLocale &locale);
