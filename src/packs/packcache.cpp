/*
 * Keeps one folder per pack version under the cache root, named from the pack's vendor, name and
 * version plus a hash key. PackCacheWriter fills a temporary folder beside it, with a device's
 * tree and words files per addDevice, and commit adds the catalogue and PACK.txt before renaming
 * the folder into place. load treats a folder as finished only when its PACK.txt can be read and
 * gives a DEVICES count.
 */
#include "packcache.h"

#include "devicelibrary.h"
#include "orvexerror.h"
#include "picconfigreader.h"
#include "textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Raised whenever what the cache holds for a pack would change, so older folders are not reused.
constexpr int CacheFormat = 1;

// A folder holding this record counts as finished, both for load and for commit's check after a
// failed rename.
const QString RecordName = QStringLiteral("PACK.txt");

// A piece of a folder name: letters, digits, '.', '-' and '_'.
QString folderPart(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // Anything but ASCII letters, digits, '.', '-' and '_' becomes '_'. isLetterOrNumber also
        // accepts non-ASCII letters, hence the 0x7F test; "My Co+" becomes "My_Co_".
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char('_')) ||
            c.unicode() > 0x7F)
            c = QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString recordText(const PackCandidate &pack, int devices, const QStringList &errors)
{
    QString text = QStringLiteral("; The devices of a pack read by Orvex\n");
    text += QStringLiteral("PATH %1\nVENDOR %2\nNAME %3\nVERSION %4\nDEVICES %5\n")
                .arg(pack.path, pack.vendor, pack.name, pack.version)
                .arg(devices);
    for (const QString &error : errors)
        text += QStringLiteral("ERROR %1\n").arg(QString(error).replace(QLatin1Char('\n'), u' '));
    return text;
}

// The template of the temporary folder, beside the pack folders so that renaming moves nothing.
QString temporaryTemplate(const QString &root)
{
    // The root is made first, so the temporary folder can be created inside it.
    QDir().mkpath(root);
    return QDir(root).filePath(QStringLiteral(".reading-XXXXXX"));
}

} // namespace

PackCache::PackCache(QString root) : m_root(std::move(root)) {}

QString PackCache::folder(const PackCandidate &pack) const
{
    // The SHA-1 key covers the cache format, path, version, modification time in milliseconds and
    // file size; its first 12 hex digits end the name, e.g. vendor "My Co", name "PIC", version
    // "1.0" give "My_Co.PIC.1.0-" and the digits.
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(QStringLiteral("%1\n%2\n%3\n%4\n%5")
                    .arg(CacheFormat)
                    .arg(pack.path, pack.version)
                    .arg(pack.modified.toMSecsSinceEpoch())
                    .arg(QFileInfo(pack.path).size())
                    .toUtf8());
    const QString name =
        QStringLiteral("%1.%2.%3-%4")
            .arg(folderPart(pack.vendor), folderPart(pack.name), folderPart(pack.version),
                 QString::fromLatin1(key.result().toHex().left(12)));
    return QDir(m_root).filePath(name);
}

std::optional<PackInfo> PackCache::load(const PackCandidate &pack) const
{
    const QString dir = folder(pack);
    QFile file(QDir(dir).filePath(RecordName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    PackInfo info{pack.path, pack.name, pack.vendor, pack.version, 0, dir, {}};
    bool counted = false;
    for (const QString &line : TextFile::splitLines(TextFile::decode(file.readAll()))) {
        // Each line splits at its first space into key and value; keys other than DEVICES and
        // ERROR are ignored.
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == QLatin1String("DEVICES"))
            info.deviceCount = value.toInt(&counted);
        else if (key == QLatin1String("ERROR"))
            info.errors.append(value);
    }
    // A record without a readable DEVICES count is treated as not read.
    if (!counted)
        return std::nullopt;
    // A pack without devices reports no data folder.
    if (info.deviceCount == 0)
        info.dataFolder.clear();
    return info;
}

PackCacheWriter::PackCacheWriter(const PackCache &cache, const PackCandidate &pack)
    : m_pack(pack), m_target(cache.folder(pack)), m_temporary(temporaryTemplate(cache.root()))
{
    if (!m_temporary.isValid() || !QDir(m_temporary.path()).mkpath(QStringLiteral("PIC")))
        throw OrvexError(QStringLiteral("cannot write the pack cache in %1: %2")
                             .arg(cache.root(), m_temporary.errorString()));
}

void PackCacheWriter::write(const QString &relative, const QByteArray &bytes)
{
    QFile file(QDir(m_temporary.path()).filePath(relative));
    // A failed open, a short write or a failed flush all throw.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw OrvexError(QStringLiteral("cannot write the pack cache: %1: %2")
                             .arg(file.fileName(), file.errorString()));
}

void PackCacheWriter::addDevice(const PackDevice &device)
{
    const QString name = device.config.name;
    const QString words = DeviceLibrary::wordsFileText(name, device.words);
    // The program reads these files back; what it could not read is not written.
    ConfigWords::parse(words);
    write(QStringLiteral("PIC/PIC%1.cfgtree").arg(name),
          DeviceLibrary::treeFileBytes(device.config));
    write(QStringLiteral("PIC/PIC%1.words").arg(name), DeviceLibrary::encode(words));
    m_devices.append(name);
}

QString PackCacheWriter::commit(const QStringList &errors)
{
    write(QStringLiteral("PIC/DEVICES.txt"),
          DeviceLibrary::encode(DeviceLibrary::catalogueText(m_devices)));
    write(RecordName, recordText(m_pack, deviceCount(), errors).toUtf8());
    if (QDir().rename(m_temporary.path(), m_target)) {
        // After a successful rename, auto-remove is turned off so that the QTemporaryDir does not
        // delete the finished folder.
        m_temporary.setAutoRemove(false);
        return m_target;
    }
    // Another process may have finished the same pack first; its folder is as good as ours.
    if (QFileInfo::exists(QDir(m_target).filePath(RecordName)))
        return m_target;
    throw OrvexError(QStringLiteral("cannot move the pack cache into place: %1").arg(m_target));
}
