/*
 * Lets the user pick a file, reads it whole and remembers its folder for the next dialog.
 */
#include "pickedfile.h"

#include "filesystempath.h"
#include "recentfolder.h"

#include <QFile>
#include <QFileDialog>

std::optional<PickedFile> PickedFile::pick(QWidget *parent, const QString &title,
                                           const QString &filters)
{
    const QString path = QFileDialog::getOpenFileName(parent, title, RecentFolder::get(), filters);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwCannotOpenFile(path, file.errorString());
    // Only after the open succeeded; a cancelled dialog or a failed open leaves the recent folder
    // as it was.
    RecentFolder::remember(path);
    return PickedFile{path, file.readAll()};
}
