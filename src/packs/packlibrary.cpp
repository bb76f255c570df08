/*
 * Builds the list of packs to offer in two passes over what the scanner reports. In the first
 * pass, packs that cannot be opened become error entries, packs whose cache key matches come
 * straight from the cache, and the rest have their index read and are queued behind a placeholder
 * slot, so the result keeps scan order. The second pass reads each queued pack's device files
 * through a PackCacheWriter and reports progress per index entry across all packs. cachedPacks
 * walks the same candidates without parsing anything.
 */
#include "packlibrary.h"

#include "orvexerror.h"
#include "packcache.h"
#include "packindexreader.h"
#include "packscanner.h"
#include "packsource.h"
#include "picconfigreader.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>

namespace {

PackInfo unreadable(const PackCandidate &pack)
{
    // No device count and no data folder; the candidate's error is the only message.
    return {pack.path, pack.name, pack.vendor, pack.version, 0, {}, {pack.error}};
}

// A pack whose devices are to be read into the cache, with its index already read.
struct PendingPack {
    PackCandidate pack;
    std::unique_ptr<PackSource> source;
    PackIndex index;
};

PackInfo readPack(PendingPack &pending, const PackCache &cache, int &done, int total,
                  const PackProgress &progress)
{
    const PackCandidate &pack = pending.pack;
    // An index error is recorded first, and the devices read before that fault are still
    // processed.
    PackInfo info{pack.path, pack.name, pack.vendor, pack.version, 0, {}, {}};
    if (!pending.index.error.isEmpty())
        info.errors.append(pending.index.error);
    try {
        PackCacheWriter writer(cache, pack);
        QSet<QString> names;
        for (const PackIndex::Device &entry : std::as_const(pending.index.devices)) {
            // Every index entry counts toward done, skipped ones included, so done reaches the
            // total that scanPacks summed from the index device lists.
            if (progress)
                progress(
                    done, total,
                    QStringLiteral("Reading %1 (%2 %3)").arg(entry.name, pack.name, pack.version));
            ++done;
            // Device files are named "PIC<mcu>" in the library as in the pack.
            if (!entry.name.startsWith(QLatin1String("PIC")))
                continue;
            const QString mcu = entry.name.mid(3);
            // A name is added only after a successful read, so when the first entry for a name
            // fails, a later entry with the same name still gets a try.
            if (mcu.isEmpty() || names.contains(mcu))
                continue;
            try {
                std::unique_ptr<QIODevice> file;
                try {
                    file = pending.source->openFile(entry.file);
                } catch (const OrvexError &e) {
                    // The index names a file the pack does not have: said where the index names it.
                    throw OrvexError(
                        QStringLiteral("%1:%2:%3: %4")
                            .arg(pending.source->displayPath(pending.source->indexName()))
                            .arg(entry.line)
                            .arg(entry.column)
                            .arg(e.message()));
                }
                const std::optional<PackDevice> device =
                    PicConfigReader(*file, pending.source->displayPath(entry.file)).read(mcu);
                // No result, as the reader gives for a root element with an acname, adds nothing
                // and reports nothing.
                if (!device)
                    continue;
                writer.addDevice(*device);
                names.insert(mcu);
            } catch (const OrvexError &e) {
                // A bad device file adds one message, and the loop goes on with the next entry.
                info.errors.append(e.message());
            }
        }
        info.dataFolder = writer.commit(info.errors);
        info.deviceCount = writer.deviceCount();
        // A pack with no device read keeps no data folder, which matches PackInfo's meaning of an
        // empty folder.
        if (info.deviceCount == 0)
            info.dataFolder.clear();
    } catch (const OrvexError &e) {
        info.errors.append(e.message());
        info.dataFolder.clear();
        info.deviceCount = 0;
    }
    return info;
}

// A pack with neither devices nor errors (another architecture's pack in the same folder) is not
// one of ours.
void dropEmpty(QList<PackInfo> &packs)
{
    packs.removeIf([](const PackInfo &p) { return p.deviceCount == 0 && p.errors.isEmpty(); });
}

} // namespace

QStringList defaultPackSearchPaths()
{
    QStringList candidates;
    const QString home = QDir::homePath();
    candidates << home + QStringLiteral("/.mchp_packs") << home + QStringLiteral("/.mchp-packs");
    // The newest installation of the IDE first.
    const QDir ide(QStringLiteral("/opt/microchip/mplabx"));
    QStringList versions = ide.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Newest IDE folder first, with a leading 'v' ignored: "v6.20" sorts before "v6.15", which
    // sorts before "5.50".
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return compareVersions(a.mid(a.startsWith(u'v') ? 1 : 0),
                               b.mid(b.startsWith(u'v') ? 1 : 0)) > 0;
    });
    for (const QString &version : std::as_const(versions))
        candidates << ide.filePath(version) + QStringLiteral("/packs");
    // The environment's paths come last; empty parts such as those from "a::b" are dropped.
    candidates << qEnvironmentVariable("ORVEX_PACKS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList paths;
    for (const QString &path : std::as_const(candidates)) {
        // Duplicates are compared as written; find() later merges paths that resolve to the same
        // place.
        if (QFileInfo::exists(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

QString defaultPackCacheRoot()
{
    // Not the application's own cache location: the window and orvex-cli have different
    // application names but share one cache, beside the settings' Tarnwell/Orvex.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Tarnwell/Orvex/packs");
}

QList<PackInfo> scanPacks(const QStringList &paths, const PackProgress &progress,
                          const QString &cacheRoot)
{
    const PackCache cache(cacheRoot.isEmpty() ? defaultPackCacheRoot() : cacheRoot);
    QList<PackInfo> result;
    // Where each pack still to be read goes in the result.
    std::vector<std::pair<qsizetype, PendingPack>> pending;
    int total = 0;
    for (const PackCandidate &pack : PackScanner::newest(PackScanner::find(paths))) {
        if (!pack.error.isEmpty()) {
            result.append(unreadable(pack));
            continue;
        }
        // A cache hit skips opening the pack at all.
        if (const std::optional<PackInfo> cached = cache.load(pack)) {
            result.append(*cached);
            continue;
        }
        PendingPack p{pack, nullptr, {}};
        try {
            p.source = PackSource::open(pack.path);
            p.index = PackIndexReader(*p.source->openFile(p.source->indexName()),
                                      p.source->displayPath(p.source->indexName()))
                          .read();
        } catch (const OrvexError &e) {
            PackCandidate broken = pack;
            broken.error = e.message();
            result.append(unreadable(broken));
            continue;
        }
        // The sum of index entries over all queued packs is the denominator for progress.
        total += int(p.index.devices.size());
        // The placeholder keeps the pack's place. Its index stays valid because result is only
        // appended to until the second loop fills the slot.
        result.append(PackInfo{});
        pending.emplace_back(result.size() - 1, std::move(p));
    }
    int done = 0;
    for (auto &[slot, p] : pending)
        result[slot] = readPack(p, cache, done, total, progress);
    // One final call with done equal to total and empty text, made only when something was read.
    if (progress && !pending.empty())
        progress(total, total, QString());
    // Removal waits until every slot is filled, because removing earlier would shift the stored
    // indices.
    dropEmpty(result);
    return result;
}

QList<PackInfo> cachedPacks(const QStringList &paths, const QString &cacheRoot)
{
    const PackCache cache(cacheRoot.isEmpty() ? defaultPackCacheRoot() : cacheRoot);
    QList<PackInfo> result;
    for (const PackCandidate &pack : PackScanner::newest(PackScanner::find(paths))) {
        if (!pack.error.isEmpty()) {
            result.append(unreadable(pack));
        } else if (const std::optional<PackInfo> cached = cache.load(pack)) {
            // Entries with neither devices nor errors are left out, as dropEmpty leaves them out
            // of scanPacks.
            if (cached->deviceCount > 0 || !cached->errors.isEmpty())
                result.append(*cached);
        } else {
            // Not read yet: no device count and an empty data folder.
            result.append(PackInfo{pack.path, pack.name, pack.vendor, pack.version, 0, {}, {}});
        }
    }
    return result;
}
