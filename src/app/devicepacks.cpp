#include "devicepacks.h"

#include "devicecatalogue.h"
#include "devicepacksettings.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>

namespace {

// A scan that only checks the cache ends before this; saying so would only flicker.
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
                QString status = tr("Device packs: %1 of %2").arg(done).arg(total);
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
    const QString text = box->currentText();
    // Refilling the list is no pick of the user's.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(entries);
    box->setEditText(text);
}
