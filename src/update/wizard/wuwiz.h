#pragma once

#include "ui_wuwiz.h"

#include <QDialog>
#include <QString>

class TWebUpdate;
class QAction;
class QMenu;

// The update wizard's window: a picture at the left and seven pages that only the program turns
// (welcome, version, what's new, licence, components, download, completion). Each page's button
// drives the next step of the update component. The fixed layout is the form wuwiz.ui; its
// controls are members under their form names.
class TWUWIZ : public QDialog, public Ui::TWUWIZ {
    Q_OBJECT

public:
    explicit TWUWIZ(QWidget *owner = nullptr);
    ~TWUWIZ() override;

    // Stops the update session and closes the window.
    void UpdateDone();
    // False (after telling the user and closing) when no file is left to download.
    bool CheckFileCount();
    // Widens a button to its caption, keeping its right edge.
    void FitButton(QPushButton *button);
    void StartDownload();
    // 350 ms during which windows keep working.
    void Pause();

    void FormActivate();
    void StartButtonClick();
    void ControlButtonClick();
    void NewButtonClick();
    void RAcceptClick();
    void EULAButtonClick();
    void FilesButtonClick();
    void CancelButtonClick();
    void RestartButtonClick();
    void ViewinNotepad1Click();
    void ViewinNotepad2Click();
    // OnFileProgress of the component while the wizard runs.
    void FileProgressChanged(const QString &fileName, qint64 pos, qint64 size);

    // The what's-new and licence texts' context menus.
    QMenu *PopupMenu1;
    QAction *ViewinNotepad1;
    QMenu *PopupMenu2;
    QAction *ViewinNotepad2;

    TWebUpdate *FWebUpdate = nullptr;
    bool FCancelled = false;
    bool FAutoRun = false;
    bool FAutoStart = false;
    QString FStrNewFound;
    QString FStrNoUpdate;
    QString FStrNoNewFiles;
    QString FStrGetUpdate;
    QString FStrNewVersion;
    QString FStrNext;
    QString FStrNoNewVersion;
    QString FStrUCNewVersion;
    QString FStrCannotConnect;
    QString FStrCurVersion;
    QString FStrExit;
    QString FFailedDownload;
    QString FStrLicensePopup;
    QString FStrWhatsNewPopup;

    // Lays out a label's text at the given width, wrapped, with the height it needs.
    static void setWrappedText(QLabel *label, const QString &text, int width);
    // Opens a saved text with the desktop's opener; false when it could not be started.
    static bool openWithDesktop(const QString &path);

public:
    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class BusyScope;
    // Gives a text box its context menu with one item.
    void attachMenu(QPlainTextEdit *memo, QMenu **menu, QAction **item, const char *menuName,
                    const char *itemName);
    void showPage(QWidget *page);
    void loadText(QPlainTextEdit *memo, QTextEdit *richEdit, const QByteArray &text, bool rtf);
    bool loadWhatsNew(const QByteArray &text);
    void loadLicence(const QByteArray &text, bool withHandler);
    void offerLicenceOrFiles(bool directPath);
    enum class Descriptions { ApplicationWhenEmpty, AsTheyAre };
    enum class Ticks { All, Preselect };
    void fillComponents(Descriptions descriptions, Ticks ticks);
    void showComponentsPage();
    void enableLicenceNext();
    void message(const QString &text);
    void saveAndOpen(QPlainTextEdit *memo, const QString &fileName);
    void stopSession();
    void startAutomatically();

    int m_busy = 0;
    bool m_closeRequested = false;
    bool m_autoStarted = false;
    bool m_sessionStopped = false;
};
