#pragma once

#include "packlibrary.h"
#include "packscanner.h"

#include <QTemporaryDir>
#include <optional>

struct PackDevice;

// The device files of the packs read so far: one folder per pack version below the cache root,
// named after the pack and a key made of its path, version and modification time, so a pack that
// changes gets a new folder. A folder appears whole or not at all: it is written as a temporary
// folder and renamed into place.
class PackCache {
public:
    explicit PackCache(QString root);

    const QString &root() const { return m_root; }
    // The folder that holds, or will hold, the pack's files.
    QString folder(const PackCandidate &pack) const;
    // The pack as its finished folder records it; nothing when it has not been read yet.
    std::optional<PackInfo> load(const PackCandidate &pack) const;

private:
    QString m_root;
};

// Writes one pack's folder. Nothing is visible in the cache before commit().
class PackCacheWriter {
public:
    // Throws OrvexError when the temporary folder cannot be made.
    PackCacheWriter(const PackCache &cache, const PackCandidate &pack);

    // Writes the device's tree and words. Throws OrvexError when a file cannot be written or the
    // words would not read back.
    void addDevice(const PackDevice &device);
    int deviceCount() const { return int(m_devices.size()); }

    // Writes the catalogue and the record of the pack, then moves the folder into place. Returns
    // the folder (another process may have put the same one there first). Throws OrvexError when
    // it cannot.
    QString commit(const QStringList &errors);

private:
    void write(const QString &relative, const QByteArray &bytes);

    PackCandidate m_pack;
    QString m_target;
    QTemporaryDir m_temporary;
    QStringList m_devices;
};
