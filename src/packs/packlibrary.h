#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One pack found: the newest readable version of its vendor and family, or a pack that could not
// be read at all (then its errors say why and it has no data folder).
struct PackInfo {
    QString path;        // the pack's root folder or .atpack file
    QString name;        // "PIC18F-Q_DFP"
    QString vendor;      // "Microchip"
    QString version;     // "1.25.433"
    int deviceCount = 0; // devices it provides (debug headers excluded)
    // The cache folder laid out like the device library: PIC/DEVICES.txt, PIC/PIC<mcu>.cfgtree,
    // PIC/PIC<mcu>.words. Empty when nothing of the pack could be cached (or, from cachedPacks(),
    // when the pack has not been read yet).
    QString dataFolder;
    // One message per bad file ("<file>:<line>:<column>: ..."); the rest of the pack still loads.
    QStringList errors;
};

// Called while packs are read: devices read so far, devices to read, what is being read.
using PackProgress = std::function<void(int done, int total, const QString &text)>;

// The places searched by default: ~/.mchp_packs, ~/.mchp-packs, /opt/microchip/mplabx/*/packs,
// then every path of ORVEX_PACKS (':'-separated). Only the places that exist.
QStringList defaultPackSearchPaths();

// Finds the packs under `paths` (each a folder of packs, one pack's root, or a .atpack file), the
// newest version per vendor and family winning, and makes sure each has its device files in the
// cache: a pack is read once; later calls only check the cache key (pack path, version and
// modification time of its index or archive). `progress` is called during a first read. Never
// throws for bad packs: errors go into PackInfo::errors. A broken device file contributes nothing
// to the cache.
QList<PackInfo> scanPacks(const QStringList &paths, const PackProgress &progress = {},
                          const QString &cacheRoot = QString() /* empty: defaultPackCacheRoot() */);

// The same packs as scanPacks() finds, without reading any device file: what the cache already
// holds. A pack not read yet comes with an empty data folder and no device count. For start-up
// paths that must not parse.
QList<PackInfo> cachedPacks(const QStringList &paths, const QString &cacheRoot = QString());

// $XDG_CACHE_HOME/Tarnwell/Orvex/packs (~/.cache/...), the same for every program of Orvex.
QString defaultPackCacheRoot();
