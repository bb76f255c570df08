/*
 * Builds the Device Packs window in code and keeps its two views filled from DevicePacks: the list
 * of places searched and the tree of packs found. Adding or removing a place goes through
 * DevicePacks, which stores the user's paths and scans again; the dialog then redraws both views
 * at once. packsChanged redraws the pack tree again each time a scan ends. Default places hold no
 * path in UserPathRole, and that empty value is how Remove tells them apart from the user's
 * places.
 */
#include "devicepacksdialog.h"

#include "devicepacks.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A user path's item carries its path; a default one carries none and cannot be removed.
constexpr int UserPathRole = Qt::UserRole;

// Sets the object name and returns the same pointer, so a widget can be made, named and stored in
// one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

DevicePacksDialog::DevicePacksDialog(DevicePacks &packs, QWidget *parent)
    : QDialog(parent), m_packs(packs)
{
    setObjectName(QStringLiteral("DevicePacksDialog"));
    setWindowTitle(QStringLiteral("Device Packs"));
    resize(720, 460);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Places searched for device packs:")));
    auto *pathsRow = new QHBoxLayout;
    PathsList = named(new QListWidget, "PathsList");
    pathsRow->addWidget(PathsList, 1);
    auto *pathButtons = new QVBoxLayout;
    AddFolderButton = named(new QPushButton(QStringLiteral("Add &Folder...")), "AddFolderButton");
    AddFileButton = named(new QPushButton(QStringLiteral("Add Pack &File...")), "AddFileButton");
    RemoveButton = named(new QPushButton(QStringLiteral("&Remove")), "RemoveButton");
    pathButtons->addWidget(AddFolderButton);
    pathButtons->addWidget(AddFileButton);
    pathButtons->addWidget(RemoveButton);
    pathButtons->addStretch(1);
    pathsRow->addLayout(pathButtons);
    layout->addLayout(pathsRow, 1);

    layout->addWidget(new QLabel(QStringLiteral("Packs found:")));
    PacksTree = named(new QTreeWidget, "PacksTree");
    PacksTree->setHeaderLabels({QStringLiteral("Pack"), QStringLiteral("Version"),
                                QStringLiteral("Devices"), QStringLiteral("Path")});
    PacksTree->setRootIsDecorated(true);
    PacksTree->header()->setStretchLastSection(true);
    layout->addWidget(PacksTree, 2);
    StatusLabel = named(new QLabel, "StatusLabel");
    layout->addWidget(StatusLabel);

    // Close has the reject role, so its rejected signal closes the dialog.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(AddFolderButton, &QPushButton::clicked, this, &DevicePacksDialog::AddFolderButtonClick);
    connect(AddFileButton, &QPushButton::clicked, this, &DevicePacksDialog::AddFileButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &DevicePacksDialog::removeSelectedPath);
    connect(PathsList, &QListWidget::currentItemChanged, this,
            &DevicePacksDialog::syncRemoveButton);
    // Connected for the dialog's whole life, so a scan that ends while the dialog is open refills
    // the tree, whoever started that scan.
    connect(&m_packs, &DevicePacks::packsChanged, this, &DevicePacksDialog::showPacks);

    // Both views are filled before the dialog first shows; a scan still under way is reported on
    // the status line.
    showPaths();
    showPacks();
}

void DevicePacksDialog::AddFolderButtonClick()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Add Device Pack Folder"));
    if (!folder.isEmpty())
        addPath(folder);
}

void DevicePacksDialog::AddFileButtonClick()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Add Device Pack File"), QString(),
                                     QStringLiteral("Device packs (*.atpack)"));
    if (!file.isEmpty())
        addPath(file);
}

void DevicePacksDialog::addPath(const QString &path)
{
    // addUserPath makes the path absolute and ignores one that is already listed. The tree drawn
    // here may predate the new scan, and packsChanged redraws it when that scan ends.
    m_packs.addUserPath(path);
    showPaths();
    showPacks();
}

void DevicePacksDialog::removeSelectedPath()
{
    const QListWidgetItem *item = PathsList->currentItem();
    // An item with no stored path is a default place; this guard keeps it from being removed even
    // when the method is called without the button.
    if (!item || item->data(UserPathRole).toString().isEmpty())
        return;
    m_packs.removeUserPath(item->data(UserPathRole).toString());
    showPaths();
    showPacks();
}

void DevicePacksDialog::showPaths()
{
    PathsList->clear();
    for (const QString &path : m_packs.defaultPaths()) {
        auto *item =
            new QListWidgetItem(QStringLiteral("%1 (searched by default)").arg(path), PathsList);
        // Drawn in the disabled text colour but still selectable; syncRemoveButton keeps Remove
        // off for it.
        item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    }
    for (const QString &path : m_packs.userPaths()) {
        auto *item = new QListWidgetItem(path, PathsList);
        item->setData(UserPathRole, path);
    }
    syncRemoveButton();
}

void DevicePacksDialog::showPacks()
{
    PacksTree->clear();
    for (const PackInfo &pack : m_packs.packs()) {
        // With vendor "V" and name "P" the row reads "V.P"; with no vendor it reads "P".
        const QString name = pack.vendor.isEmpty() ? pack.name : pack.vendor + u'.' + pack.name;
        auto *item = new QTreeWidgetItem(
            PacksTree, {name, pack.version, QString::number(pack.deviceCount), pack.path});
        item->setToolTip(3, pack.path);
        // Each file that could not be read becomes a child line spanning every column, with the
        // full message as its tooltip in case it is cut off.
        for (const QString &error : pack.errors) {
            auto *line = new QTreeWidgetItem(item, {error});
            line->setFirstColumnSpanned(true);
            line->setToolTip(0, error);
        }
        // Only packs with errors open, so their failures are visible without a click.
        item->setExpanded(!pack.errors.isEmpty());
    }
    // Path, the last column, stretches to the width that is left, so only the first three columns
    // are sized to fit.
    for (int column = 0; column < 3; ++column)
        PacksTree->resizeColumnToContents(column);
    // The scan is checked first, so an empty list while packs are still being read says "Reading"
    // rather than "No device pack found."
    if (m_packs.loader().isScanning())
        StatusLabel->setText(QStringLiteral("Reading device packs..."));
    else if (m_packs.packs().isEmpty())
        StatusLabel->setText(QStringLiteral("No device pack found."));
    else
        StatusLabel->setText(m_packs.packs().size() == 1
                                 ? QStringLiteral("1 pack found.")
                                 : QStringLiteral("%1 packs found.").arg(m_packs.packs().size()));
}

void DevicePacksDialog::syncRemoveButton()
{
    const QListWidgetItem *item = PathsList->currentItem();
    // Enabled only when the current item holds a user path; no current item, or a default place,
    // leaves it disabled.
    RemoveButton->setEnabled(item && !item->data(UserPathRole).toString().isEmpty());
}
