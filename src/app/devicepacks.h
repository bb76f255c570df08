#pragma once

#include "packloader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QComboBox;

// The window's device packs: the places searched (the default ones and those the user added,
// which the settings keep), the loader that reads them, and the MCU box's list with their devices.
class DevicePacks : public QObject {
    Q_OBJECT
public:
    explicit DevicePacks(QObject *parent = nullptr, PackLoader::Scan scan = {});

    PackLoader &loader() { return m_loader; }
    const QList<PackInfo> &packs() const { return m_loader.packs(); }
    const QStringList &defaultPaths() const { return m_defaultPaths; }
    const QStringList &userPaths() const { return m_userPaths; }

    // Reads the user's paths from the settings and scans every place.
    void start();
    // Adds a path to the user's (an absolute path; nothing happens for one already there), or
    // removes one, keeps the list in the settings and scans again.
    void addUserPath(const QString &path);
    void removeUserPath(const QString &path);

    // Makes the box's list the library's entries with the devices of the packs found added in
    // their families' places.
    void fillMcuBox(QComboBox *box, const QStringList &libraryEntries) const;

signals:
    // A scan slow enough to be seen reports what it reads; empty text when it has ended.
    void statusChanged(const QString &text);
    // A scan ended; packs() holds what it found.
    void packsChanged();

private:
    void scan();
    void userPathsChanged();

    PackLoader m_loader;
    QStringList m_defaultPaths;
    QStringList m_userPaths;
    QElapsedTimer m_scanClock;
    bool m_statusShown = false;
};
