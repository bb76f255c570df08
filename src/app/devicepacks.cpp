#include "devicepacks.h"

#include "devicecatalogue.h"
#include "devicepacksettings.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>
#include <utility>

namespace {

// A first read of a small pack ends before this; saying so would only flicker.
constexpr qint64 QuietMs = 300;

} // namespace

DevicePacks::DevicePacks(QObject *parent, PackLoader::Scan scan)
    : QObject(parent), m_loader(this, std::move(scan))
{
    connect(&m_loader, &PackLoader::progress, this,
            [this](int done, int total, const QString &text) {
                if (m_scanClock.elapsed() < QuietMs && !m_statusShown)
                    return;
                m_statusShown = true;
                QString status = QStringLiteral("Device packs: %1 of %2").arg(done).arg(total);
                if (!text.isEmpty())
                    status += QStringLiteral(": ") + text;
                emit statusChanged(status);
            });
    connect(&m_loader, &PackLoader::finished, this, [this] {
        if (std::exchange(m_statusShown, false))
            emit statusChanged(QString());
        emit packsChanged();
    });
}

void DevicePacks::start()
{
    m_defaultPaths = defaultPackSearchPaths();
    m_userPaths = DevicePackSettings::userPaths();
    scan();
}

void DevicePacks::addUserPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (absolute.isEmpty() || m_userPaths.contains(absolute))
        return;
    m_userPaths.append(absolute);
    userPathsChanged();
}

void DevicePacks::removeUserPath(const QString &path)
{
    if (m_userPaths.removeAll(path) > 0)
        userPathsChanged();
}

void DevicePacks::userPathsChanged()
{
    DevicePackSettings::setUserPaths(m_userPaths);
    scan();
}

void DevicePacks::scan()
{
    m_scanClock.start();
    m_loader.start(m_defaultPaths + m_userPaths);
}

void DevicePacks::fillMcuBox(QComboBox *box, const QStringList &libraryEntries) const
{
    const QStringList entries =
        mergeCatalogueEntries(libraryEntries, packCatalogueEntries(m_loader.dataFolders()));
    // The packs arrive while the user may be typing into the box or picking from its list: the
    // entries are changed in place, so that the text, its completion and the open list stay.
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    int row = 0;
    for (const QString &entry : entries) {
        if (row < box->count() && box->itemText(row) == entry) {
            ++row;
            continue;
        }
        int found = row + 1;
        while (found < box->count() && box->itemText(found) != entry)
            ++found;
        if (found < box->count()) {
            while (found-- > row)
                box->removeItem(row);
        } else {
            box->insertItem(row, entry);
        }
        ++row;
    }
    while (box->count() > row)
        box->removeItem(row);
    // Removing the current entry makes another one current, and its text the box's.
    if (box->currentText() != text)
        box->setEditText(text);
}
