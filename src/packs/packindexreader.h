#pragma once

#include <QList>
#include <QString>

class QIODevice;

// What a pack's index (<vendor>.<family>_DFP.pdsc) says: who made the pack, its newest release and
// the file of each device.
struct PackIndex {
    QString vendor;  // "Microchip"
    QString name;    // "PIC18F-Q_DFP"
    QString version; // the highest release version: "1.28.451"; empty when none is given

    struct Device {
        QString name;    // "PIC18F47Q43"
        QString file;    // "edc/PIC18F47Q43.PIC", relative to the pack's root
        qint64 line = 0; // where the index names the file, for messages about it
        qint64 column = 0;
    };
    QList<Device> devices; // in index order; debug-header files are not devices
    // "<file>:<line>:<column>: <what>" when the index is not well-formed; the devices read before
    // the fault are kept.
    QString error;
};

// Reads a pack index as a stream.
class PackIndexReader {
public:
    // `displayPath` names the file in messages.
    PackIndexReader(QIODevice &file, QString displayPath);

    // The vendor, name and version only: stops where the device list begins.
    PackIndex readHeader();
    // Everything, devices included.
    PackIndex read();

private:
    PackIndex run(bool headerOnly);

    QIODevice &m_file;
    QString m_displayPath;
};

// -1, 0 or 1 as dotted version `a` is older than, the same as or newer than `b`, comparing the
// numbers of each part ("1.10.0" is newer than "1.9.3"); a missing part counts as 0, parts that
// are not numbers compare as text and above any number.
int compareVersions(const QString &a, const QString &b);
