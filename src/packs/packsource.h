#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <memory>

// Set on a stream that stopped on damaged data: why, naming the file (a QIODevice property).
inline constexpr char PackStreamErrorProperty[] = "packStreamError";

// The files of one pack, wherever they are kept: an installed folder or a downloaded .atpack
// archive. A file opened from a source must be closed before the source is.
class PackSource {
public:
    virtual ~PackSource() = default;

    // The pack's root folder, or its archive file.
    virtual QString path() const = 0;
    // The index file at the pack's root ("Microchip.PIC18F-Q_DFP.pdsc"); empty when it has none.
    virtual QString indexName() const = 0;
    // When the pack last changed: its index file's time for a folder, the archive's for an
    // archive.
    virtual QDateTime lastModified() const = 0;
    // Opens a file of the pack, named relative to its root with '/' between folders, as a
    // stream. Throws OrvexError "<file>: <why>" naming the file as displayPath() does.
    virtual std::unique_ptr<QIODevice> openFile(const QString &relative) = 0;

    // How messages name a file of the pack: inside an archive as if the archive were a folder.
    QString displayPath(const QString &relative) const;

    // A folder holding an index file, or a .atpack archive. Throws OrvexError naming the path when
    // it is neither or the archive cannot be read.
    static std::unique_ptr<PackSource> open(const QString &path);
    // Whether `path` names a pack archive by its suffix.
    static bool isArchiveName(const QString &path);

protected:
    // The name cleaned for lookup: '\' as '/', no leading "./". Throws OrvexError when it is
    // absolute or climbs out of the pack with "..".
    QString checkedName(const QString &relative) const;
};
