#pragma once

#include <QDialog>

class DevicePacks;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// Help > Device Packs: the places searched for packs and the packs found there, with their
// version, number of devices and the files that could not be read. The user adds a folder or a
// .atpack file and removes what was added; the list follows each scan as it ends.
class DevicePacksDialog : public QDialog {
    Q_OBJECT
public:
    explicit DevicePacksDialog(DevicePacks &packs, QWidget *parent = nullptr);

    // What the Add and Remove buttons do once the user has picked.
    void addPath(const QString &path);
    void removeSelectedPath();

    QListWidget *PathsList = nullptr;
    QTreeWidget *PacksTree = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *AddFolderButton = nullptr;
    QPushButton *AddFileButton = nullptr;
    QPushButton *RemoveButton = nullptr;

private:
    void AddFolderButtonClick();
    void AddFileButtonClick();
    void showPaths();
    void showPacks();
    void syncRemoveButton();

    DevicePacks &m_packs;
};
