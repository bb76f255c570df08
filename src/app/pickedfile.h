#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

// A file the user picked in an open-file dialog, read whole.
struct PickedFile {
    QString path;
    QByteArray bytes;

    // Opens the dialog in the recent folder; nothing when it is cancelled. The file's folder is
    // remembered for the next dialog. Throws OrvexError when the file cannot be opened.
    static std::optional<PickedFile> pick(QWidget *parent, const QString &title,
                                          const QString &filters);
};
