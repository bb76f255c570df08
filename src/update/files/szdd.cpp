/*
 * Expands SZDD files through libmspack: szddStoredChar reads the header to confirm the format and
 * fetch the stored last character, the output name is derived from it and checked to be a plain
 * file name, and the decompressor writes into a StagedFile's temporary file, which commit()
 * renames over the target. A failure before commit leaves the target untouched, as the
 * StagedFile's destructor removes its temporary file.
 */
#include "szdd.h"

#include "archivename.h"
#include "mspacksystem.h"
#include "stagedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mspack.h>
#include <sys/stat.h>

namespace {

struct SzddDecompressorDeleter {
    void operator()(msszdd_decompressor *d) const { mspack_destroy_szdd_decompressor(d); }
};
using SzddDecompressor = std::unique_ptr<msszdd_decompressor, SzddDecompressorDeleter>;

// "wusetup.ex_" with 'e' gives "wusetup.exe"; "README._" with no stored character loses both the
// '_' and the bare '.', giving "README".
QString expandedName(const QString &compressedName, char storedChar)
{
    QString name = compressedName;
    if (name.endsWith(QLatin1Char('_'))) {
        name.chop(1);
        if (storedChar != 0)
            name += QChar::fromLatin1(storedChar);
        else if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
    }
    return name;
}

} // namespace

std::optional<QString> szddExpandedName(const QString &compressedName, char storedChar)
{
    const QString name = expandedName(compressedName, storedChar);
    if (!isPlainFileName(name))
        return std::nullopt;
    return name;
}

std::optional<char> szddStoredChar(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(10);
    // The stored character is the tenth byte, after the eight-byte signature and one more byte; a
    // file shorter than ten bytes is not taken.
    if (head.size() == 10 && head.startsWith(QByteArray("SZDD\x88\xF0\x27\x33", 8)))
        return head.at(9);
    // The QBasic variant stores no character.
    if (head.startsWith(QByteArray("SZ \x88\xF0\x27\x33\xD1", 8)))
        return char(0);
    return std::nullopt;
}

ArchiveResult expandSzdd(const QString &file, const QString &targetFolder,
                         const QString &outputName)
{
    ArchiveResult result;
    const std::optional<char> stored = szddStoredChar(file);
    if (!stored) {
        // An existing file that fails the header check is reported as not compressed; otherwise it
        // could not be opened.
        result.error = QFile::exists(file) ? QStringLiteral("%1 is not a compressed file").arg(file)
                                           : QStringLiteral("Cannot open %1").arg(file);
        return result;
    }
    const QString fileName = QFileInfo(file).fileName();
    const std::optional<QString> name =
        outputName.isEmpty()
            ? szddExpandedName(fileName, *stored)
            : (isPlainFileName(outputName) ? std::optional<QString>(outputName) : std::nullopt);
    if (!name) {
        // The refused name is the one asked for, or the derived one as it was before the check.
        result.refused << (outputName.isEmpty() ? expandedName(fileName, *stored) : outputName);
        result.error =
            QStringLiteral("Compressed file %1 names a file outside its folder").arg(file);
        return result;
    }

    const QString folder =
        targetFolder.isEmpty() ? QFileInfo(file).absolutePath() : QDir(targetFolder).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Cannot create folder %1").arg(folder);
        return result;
    }
    SzddDecompressor szddd(mspack_create_szdd_decompressor(quietMspackSystem()));
    if (!szddd) {
        result.error = QStringLiteral("The expansion library is not available");
        return result;
    }
    const QString path = folder + QLatin1Char('/') + *name;
    // A folder at the output path is refused before any temporary file is made.
    if (QFileInfo(path).isDir()) {
        result.error = QStringLiteral("%1 is a folder").arg(path);
        return result;
    }
    StagedFile staged(path);
    // A new file is as executable as its compressed form; an existing one keeps its own bits.
    struct stat info {};
    // Only the compressed file's 0777 bits are taken, and StagedFile uses them only when there is
    // no regular file at the target to copy bits from.
    if (::stat(QFile::encodeName(file).constData(), &info) == 0)
        staged.setNewFilePermissions(static_cast<int>(info.st_mode & 0777));
    if (!staged.open()) {
        result.error = staged.errorString();
        return result;
    }
    // The library writes the temporary file by its name; the staged descriptor writes nothing
    // itself, and commit() only syncs, sets the bits and renames.
    const int rc = szddd->decompress(szddd.get(), QFile::encodeName(file).constData(),
                                     QFile::encodeName(staged.tempPath()).constData());
    if (rc != MSPACK_ERR_OK) {
        result.error = QStringLiteral("Cannot expand %1 (error %2)").arg(file).arg(rc);
        return result;
    }
    if (!staged.commit()) {
        result.error = staged.errorString();
        return result;
    }
    result.written << path;
    result.ok = true;
    return result;
}
