#pragma once

#include <QByteArray>
#include <QString>

// Replacing files in place, each so that a crash at any moment leaves either the old file or the
// whole new one (see StagedFile), and so that the new file keeps the old one's permission bits: a
// replaced program stays executable. Each returns false and fills *error with a readable reason.

// Writes contents in place of target (which need not exist; its folder must).
bool replaceFileContents(const QString &target, const QByteArray &contents,
                         QString *error = nullptr);

// Puts a copy of source in place of target; source is left as it is. A new target takes the
// source's permission bits.
bool replaceFileWithCopy(const QString &target, const QString &source, QString *error = nullptr);

// Moves source over target: a rename within one file system, else a copy as above followed by
// removing source. A target equal to source is refused.
bool moveFileOver(const QString &target, const QString &source, QString *error = nullptr);
