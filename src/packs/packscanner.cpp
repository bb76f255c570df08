/*
 * Finds packs on disk and picks one version of each. find walks the given paths to a bounded depth
 * and takes each .atpack file, and each folder with a .pdsc at its top, as a pack. It drops paths
 * that resolve to the same canonical place and reads only the header of each pack's index for
 * vendor, name and version. newest then keeps the highest version per vendor and name, compared
 * without case, while error entries pass through untouched.
 */
#include "packscanner.h"

#include "orvexerror.h"
#include "packindexreader.h"
#include "packsource.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// Installed packs sit three folders down (<vendor>/<family>/<version>); one more level is allowed,
// and no more, so that adding a large folder by mistake does not walk the whole disk.
constexpr int MaxDepth = 4;

void collect(const QFileInfo &info, int depth, QStringList &found)
{
    // Archives are recognised by name; other files are ignored.
    if (info.isFile()) {
        if (PackSource::isArchiveName(info.fileName()))
            found.append(info.absoluteFilePath());
        return;
    }
    if (!info.isDir())
        return;
    const QDir dir(info.absoluteFilePath());
    // A folder with an index is a pack and is not searched further, so anything nested inside it
    // is not found.
    if (!dir.entryList({QStringLiteral("*.pdsc")}, QDir::Files).isEmpty()) {
        found.append(dir.absolutePath());
        return;
    }
    // A given path is depth 0, so <path>/<vendor>/<family>/<version> is depth 3; a folder at depth
    // 4 is still checked for an index but not listed.
    if (depth >= MaxDepth)
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        collect(entry, depth + 1, found);
}

// "Microchip.PIC18F-Q_DFP.1.28.451.atpack" or "Microchip.PIC18F-Q_DFP.pdsc": what the name tells
// when the index cannot.
void nameFromFile(const QString &fileName, PackCandidate &pack)
{
    // Vendor up to the first dot, then the shortest name that leaves an optional dotted version
    // before the suffix: "A.B_DFP.1.2.3.atpack" gives "A", "B_DFP" and "1.2.3", and "A.B_DFP.pdsc"
    // gives no version.
    static const QRegularExpression pattern(
        QStringLiteral("^([^.]+)\\.(.+?)(?:\\.(\\d+(?:\\.\\d+)*))?\\.(?:atpack|pdsc)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return;
    // Only empty fields are filled, so values already read from the index win.
    if (pack.vendor.isEmpty())
        pack.vendor = m.captured(1);
    if (pack.name.isEmpty())
        pack.name = m.captured(2);
    if (pack.version.isEmpty())
        pack.version = m.captured(3);
}

PackCandidate inspect(const QString &path)
{
    PackCandidate pack;
    pack.path = path;
    try {
        const std::unique_ptr<PackSource> source = PackSource::open(path);
        pack.modified = source->lastModified();
        if (source->indexName().isEmpty())
            throw OrvexError(QStringLiteral("%1: no pack index (.pdsc) at its root").arg(path));
        const PackIndex index = PackIndexReader(*source->openFile(source->indexName()),
                                                source->displayPath(source->indexName()))
                                    .readHeader();
        pack.vendor = index.vendor;
        pack.name = index.name;
        pack.version = index.version;
        // The index file's name fills what the header left empty.
        nameFromFile(source->indexName(), pack);
        // An installed pack's folder is named after its version.
        if (pack.version.isEmpty() && !PackSource::isArchiveName(path))
            pack.version = QFileInfo(path).fileName();
    } catch (const OrvexError &e) {
        pack.error = e.message();
        // The path's own time is used whether the failure came before or after the source gave
        // one.
        pack.modified = QFileInfo(path).lastModified();
    }
    // Runs on the error path too, so a pack that cannot be read is still reported with the vendor,
    // name and version its file name shows.
    nameFromFile(QFileInfo(path).fileName(), pack);
    return pack;
}

} // namespace

namespace PackScanner {

QList<PackCandidate> find(const QStringList &paths)
{
    QStringList found;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            collect(QFileInfo(path), 0, found);
    }
    QList<PackCandidate> packs;
    QSet<QString> seen;
    for (const QString &path : std::as_const(found)) {
        // Canonical paths merge symlinks, and the same pack reached through two search paths.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        packs.append(inspect(canonical));
    }
    return packs;
}

QList<PackCandidate> newest(const QList<PackCandidate> &found)
{
    QList<PackCandidate> result;
    for (const PackCandidate &pack : found) {
        // Unreadable packs are never merged, not even with each other.
        if (!pack.error.isEmpty()) {
            result.append(pack);
            continue;
        }
        const auto same = std::find_if(result.begin(), result.end(), [&](const PackCandidate &p) {
            return p.error.isEmpty() && p.vendor.compare(pack.vendor, Qt::CaseInsensitive) == 0 &&
                   p.name.compare(pack.name, Qt::CaseInsensitive) == 0;
        });
        if (same == result.end())
            result.append(pack);
        else if (compareVersions(pack.version, same->version) > 0)
            *same = pack;
    }
    return result;
}

} // namespace PackScanner
