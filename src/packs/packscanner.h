#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A pack found on disk, before any device of it is read.
struct PackCandidate {
    QString path; // root folder or .atpack file, absolute
    QString vendor;
    QString name;
    QString version;
    QDateTime modified; // of its index (a folder) or the archive
    QString error;      // why the pack cannot be read at all; empty when it can
};

// Finding packs below the places the user keeps them.
namespace PackScanner {

// Every pack under `paths`, each path a folder of packs (installed as
// <vendor>/<family>/<version>/, or .atpack files), one pack's root, or a .atpack file; in the order
// found, each pack once. Reads only the head of each pack's index.
QList<PackCandidate> find(const QStringList &paths);

// Per vendor and family, the newest version among the packs that can be read; the packs that
// cannot be read are kept beside them, to report why.
QList<PackCandidate> newest(const QList<PackCandidate> &found);

} // namespace PackScanner
