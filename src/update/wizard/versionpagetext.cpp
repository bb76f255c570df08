/*
 * Builds the version page text from the check's result code. Date and version results give a
 * found/current/new block followed by the description, other update results give one fixed phrase,
 * and unknown codes give nothing.
 */
#include "versionpagetext.h"

#include "webupdate.h"

QString versionPageText(const VersionPageWords &words, const VersionCheckOutcome &outcome,
                        const QLocale &locale)
{
    switch (outcome.result) {
    case TWebUpdate::DateUpdate: {
        const QDateTime &installed = outcome.installedDate;
        const QDateTime &released = outcome.releaseDate;
        // 1 January 1980 stands for "installed release unknown".
        const QString current = installed.date() == QDate(1980, 1, 1)
                                    ? QString()
                                    : words.currentVersion + QStringLiteral(" : ") +
                                          locale.toString(installed.date(), QLocale::ShortFormat);
        // The release time is added only when it is valid and not midnight, so a date-only release
        // shows just the date.
        QString date = locale.toString(released.date(), QLocale::ShortFormat);
        if (released.time().isValid() && released.time() != QTime(0, 0))
            date += u' ' + locale.toString(released.time(), QLocale::ShortFormat);
        // When the installed date is unknown, the current line is empty and the text reads "found
        // :", an empty line, then "new : date", a blank line and the description.
        return words.newVersionFound + QStringLiteral(" :\n") + current + u'\n' + words.newVersion +
               QStringLiteral(" : ") + date + QStringLiteral("\n\n") + outcome.description;
    }
    case TWebUpdate::NoUpdate:
        return words.noNewVersion;
    case TWebUpdate::VersionUpdate:
        return words.newVersionFound + QStringLiteral(" :\n") + words.currentVersion +
               QStringLiteral(" : ") + outcome.installedVersion + u'\n' + words.newVersion +
               QStringLiteral(" : ") + outcome.releaseVersion + QStringLiteral("\n\n") +
               outcome.description;
    // For these results the page shows only the availability phrase, with no description.
    case TWebUpdate::UnconditionalUpdate:
    case TWebUpdate::SizeUpdate:
    case TWebUpdate::ChecksumUpdate:
    case TWebUpdate::CustomUpdate:
        return words.newVersionAvailable;
    // Any other code gives an empty string.
    default:
        return {};
    }
}
