/*
 * Runs the update wizard as a dialog that moves through its pages by calling the update component
 * in FWebUpdate in a fixed order. StartButtonClick connects and checks the version.
 * ControlButtonClick offers the what's-new text. offerLicenceOrFiles and EULAButtonClick lead to
 * the component list, FilesButtonClick trims the file list to the ticked rows, and StartDownload
 * fetches the files and ends with a restart or an exit. With FAutoRun each step waits briefly with
 * Pause and then calls the next button's handler itself, so the whole chain runs nested inside the
 * first handler. Each step that can process window events holds a BusyScope, and a close requested
 * in the meantime waits until the outermost scope ends. FWebUpdate is used without a null check,
 * so it must be set before the start button is used.
 */
#include "wuwiz.h"

#include "billboard.h"
#include "filesystempath.h"
#include "progressform.h"
#include "rtftext.h"
#include "textfile.h"
#include "updatetext.h"
#include "versionpagetext.h"
#include "webupdate.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

// Fixed pixel width of the version page's text, so the label's wrapped height can be computed with
// heightForWidth.
constexpr int versionTextWidth = 300;
// Item data role under which each component row keeps its index into the component's file list;
// hidden files get no row, so row numbers and list indexes can differ.
constexpr int fileIndexRole = Qt::UserRole;

// Returns the same pointer it was given, so a widget can be created and named in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void setCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    // adjustSize resizes the label to its new text; an empty text shrinks it to nothing.
    label->adjustSize();
}

} // namespace

// Marks a step that may process window events; a close asked for meanwhile waits for its end,
// so the session is never closed under a running download.
class TWUWIZ::BusyScope {
public:
    // A counter rather than a flag, because scopes nest: under auto-run StartButtonClick calls
    // ControlButtonClick, which can reach StartDownload, and each of them opens its own scope.
    explicit BusyScope(TWUWIZ *window) : m_window(window) { ++m_window->m_busy; }
    ~BusyScope()
    {
        // Only the outermost scope acts, when the count is back to zero. The flag is cleared
        // first, so UpdateDone finds nothing to defer and closes the window at once.
        if (--m_window->m_busy == 0 && m_window->m_closeRequested) {
            m_window->m_closeRequested = false;
            m_window->UpdateDone();
        }
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    TWUWIZ *m_window;
};

TWUWIZ::TWUWIZ(QWidget *owner) : QDialog(owner)
{
    // setupUi must run first, because every line after it uses the form's controls.
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // A font set on the dialog is inherited by every child widget that has no font of its own.
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(12);
    setFont(font);

    Billboard->setPixmap(drawUpdateBillboard());
    // The rich-text boxes stand in for the plain ones only when a text is RTF.
    WhatsNewRichEdit->hide();
    EULARichEdit->hide();
    // The menu items start with empty captions; StartButtonClick fills them from FStrWhatsNewPopup
    // and FStrLicensePopup.
    attachMenu(WhatsNewMemo, &PopupMenu1, &ViewinNotepad1, "PopupMenu1", "ViewinNotepad1");
    attachMenu(EULAMemo, &PopupMenu2, &ViewinNotepad2, "PopupMenu2", "ViewinNotepad2");

    connect(StartButton, &QPushButton::clicked, this, &TWUWIZ::StartButtonClick);
    connect(ControlButton, &QPushButton::clicked, this, &TWUWIZ::ControlButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &TWUWIZ::NewButtonClick);
    connect(RAccept, &QRadioButton::clicked, this, &TWUWIZ::RAcceptClick);
    connect(RNoAccept, &QRadioButton::clicked, this, &TWUWIZ::RAcceptClick);
    connect(EULAButton, &QPushButton::clicked, this, &TWUWIZ::EULAButtonClick);
    connect(FilesButton, &QPushButton::clicked, this, &TWUWIZ::FilesButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TWUWIZ::CancelButtonClick);
    connect(RestartButton, &QPushButton::clicked, this, &TWUWIZ::RestartButtonClick);
    connect(ViewinNotepad1, &QAction::triggered, this, &TWUWIZ::ViewinNotepad1Click);
    connect(ViewinNotepad2, &QAction::triggered, this, &TWUWIZ::ViewinNotepad2Click);

    PageControl1->setCurrentWidget(TabSheet1);
}

TWUWIZ::~TWUWIZ() = default;

void TWUWIZ::attachMenu(QPlainTextEdit *memo, QMenu **menu, QAction **item, const char *menuName,
                        const char *itemName)
{
    *menu = named(new QMenu(this), menuName);
    *item = named((*menu)->addAction(QString()), itemName);
    // The position arrives in the viewport's coordinates, so it is mapped from the viewport rather
    // than from the memo itself. This relies on the memo having the custom context menu policy
    // from the form.
    connect(memo, &QWidget::customContextMenuRequested, this,
            [memo, popup = *menu](const QPoint &at) {
                popup->popup(memo->viewport()->mapToGlobal(at));
            });
}

void TWUWIZ::showPage(QWidget *page)
{
    PageControl1->setCurrentWidget(page);
}

// Fixing both width and height gives the label exactly the lines the text needs at that width. For
// example, a text that wraps into three lines at 300 pixels gets the height of three lines.
void TWUWIZ::setWrappedText(QLabel *label, const QString &text, int width)
{
    label->setText(text);
    label->setFixedWidth(width);
    label->setFixedHeight(label->heightForWidth(width));
}

bool TWUWIZ::event(QEvent *e)
{
    // QDialog handles the event first, so activation is complete before FormActivate moves the
    // focus and may start the check.
    const bool result = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void TWUWIZ::showEvent(QShowEvent *event)
{
    // With the automatic start the version page is up before the window first appears, so the
    // welcome page never flashes by.
    if (FAutoStart && !m_autoStarted)
        showPage(TabSheet2);
    QDialog::showEvent(event);
    // A window manager that keeps new windows from taking the focus never activates the
    // wizard; the check then starts once it is shown.
    if (FAutoStart)
        QTimer::singleShot(500, this, [this] {
            if (isVisible())
                startAutomatically();
        });
}

void TWUWIZ::startAutomatically()
{
    if (m_autoStarted)
        return;
    m_autoStarted = true;
    showPage(TabSheet2);
    // The check runs from a zero-delay timer so that it begins after the current show or
    // activation event has returned. The BusyScope defers any close during the Pause or the check.
    QTimer::singleShot(0, this, [this] {
        BusyScope busy(this);
        Pause();
        StartButtonClick();
    });
}

void TWUWIZ::FormActivate()
{
    StartButton->setFocus();
    // The window is active again after every message box of the check; the automatic start
    // belongs to its first activation only.
    if (FAutoStart)
        startAutomatically();
}

void TWUWIZ::Pause()
{
    // A local event loop that a single-shot timer ends after 350 ms. Input and repaints go on
    // during the wait, so other handlers can run inside a Pause; this is why every caller holds a
    // BusyScope.
    QEventLoop loop;
    QTimer::singleShot(350, &loop, &QEventLoop::quit);
    loop.exec();
}

void TWUWIZ::FitButton(QPushButton *button)
{
    const QRect g = button->geometry();
    // The caption's width plus 16 pixels of padding, but never narrower than the button already
    // is. For example, a 90-pixel button whose text measures 100 becomes 116 wide and moves 26
    // pixels left, because g.right() stays fixed.
    const int width =
        std::max(g.width(), button->fontMetrics().horizontalAdvance(button->text()) + 16);
    button->setGeometry(g.right() + 1 - width, g.y(), width, g.height());
}

void TWUWIZ::message(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, this);
    box.exec();
}

void TWUWIZ::stopSession()
{
    // m_sessionStopped makes repeated closes call StopConnection only once per session;
    // StartButtonClick clears it when a new session begins. Without a component there is nothing
    // to stop.
    if (m_sessionStopped || !FWebUpdate)
        return;
    m_sessionStopped = true;
    FWebUpdate->StopConnection();
}

void TWUWIZ::UpdateDone()
{
    // Inside a busy step the call only records the request; the BusyScope destructor calls back
    // here once the outermost step has finished.
    if (m_busy > 0) {
        m_closeRequested = true;
        return;
    }
    stopSession();
    close();
}

// QDialog sends close(), Escape, accept and reject through done, so this one override covers every
// way the window can end.
void TWUWIZ::done(int result)
{
    if (m_busy > 0) {
        // Closed by the user while a step runs: stop the download at its next block and close
        // when the step has returned.
        m_closeRequested = true;
        FCancelled = true;
        return;
    }
    stopSession();
    QDialog::done(result);
}

void TWUWIZ::StartButtonClick()
{
    BusyScope busy(this);
    // The wait cursor covers only the connect and is restored on both paths before any page or
    // message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartButton->setEnabled(false);
    ControlButton->setEnabled(false);
    ViewinNotepad1->setText(FStrWhatsNewPopup);
    ViewinNotepad2->setText(FStrLicensePopup);
    // Cleared so that stopSession will close this new connection later.
    m_sessionStopped = false;
    if (FWebUpdate->StartConnection() != TWebUpdate::ConnectionReady) {
        QApplication::restoreOverrideCursor();
        UpdateDone();
        return;
    }
    QApplication::restoreOverrideCursor();
    // An FTP session needs FTPConnect after StartConnection has succeeded and before the control
    // file is read.
    if (FWebUpdate->UpdateType == TWebUpdate::ftpUpdate)
        FWebUpdate->FTPConnect();
    FWebUpdate->UpdateUpdate = TWebUpdate::wuuSilent;

    // When the control file cannot be read, the button is turned into Exit. ControlButtonClick
    // recognises this state only by comparing the button's caption with FStrExit.
    if (FWebUpdate->GetControlFile() != TWebUpdate::ControlFileRead) {
        showPage(TabSheet2);
        setWrappedText(VersionInfoLabel, FStrCannotConnect + u'\n' + FStrNoUpdate,
                       versionTextWidth);
        ControlButton->setText(FStrExit);
        FitButton(ControlButton);
        ControlButton->setEnabled(true);
        ControlButton->setFocus();
        return;
    }

    StartButton->setEnabled(true);
    showPage(TabSheet2);
    ControlButton->setEnabled(true);
    // r decides the button: NoUpdate gives Exit, and any other result gives Get update. Both
    // versionPageText and ControlButtonClick depend on that caption.
    const int r = FWebUpdate->DoVersionCheck();
    VersionCheckOutcome outcome;
    outcome.result = r;
    outcome.installedDate = FWebUpdate->CurVersionDate();
    outcome.releaseDate = FWebUpdate->NewVersionDate();
    outcome.installedVersion = FWebUpdate->CurVersionInfo();
    outcome.releaseVersion = FWebUpdate->NewVersionInfo();
    outcome.description = FWebUpdate->UpdateDescription();
    const QString text = versionPageText(
        {FStrNewFound, FStrCurVersion, FStrNewVersion, FStrNoNewVersion, FStrUCNewVersion}, outcome,
        QLocale());
    setWrappedText(VersionInfoLabel, text, versionTextWidth);
    ControlButton->setText(r == TWebUpdate::NoUpdate ? FStrExit : FStrGetUpdate);
    FitButton(ControlButton);
    ControlButton->setEnabled(true);
    ControlButton->setFocus();
    // With auto-run the next step starts inside this one, so this BusyScope stays open across the
    // whole chain.
    if (FAutoRun) {
        Pause();
        ControlButtonClick();
    }
}

void TWUWIZ::loadText(QPlainTextEdit *memo, QTextEdit *richEdit, const QByteArray &text, bool rtf)
{
    // Only one of the two boxes is visible and the other is emptied, so a text shown as RTF leaves
    // the plain memo empty.
    memo->setVisible(!rtf);
    richEdit->setVisible(rtf);
    if (rtf) {
        showUpdateText(richEdit, text, true);
        memo->clear();
    } else {
        memo->setPlainText(TextFile::decode(text));
        richEdit->clear();
    }
}

bool TWUWIZ::loadWhatsNew(const QByteArray &text)
{
    // res starts at 1, and the handler, which is called only for a non-RTF text, may change it.
    // Any other value skips the page and returns false, so ControlButtonClick moves on to the
    // licence or the files. The page still shows the bytes as they were downloaded.
    int res = 1;
    const bool rtf = RtfText::isRtf(text);
    QByteArray shown = text;
    if (!rtf && FWebUpdate->OnDownloadedWhatsNew) {
        const QStringList lines = TextFile::splitLines(TextFile::decode(text));
        FWebUpdate->OnDownloadedWhatsNew(lines, res);
    }
    if (res != 1)
        return false;
    loadText(WhatsNewMemo, WhatsNewRichEdit, shown, rtf);
    showPage(TabSheet3);
    NewButton->setEnabled(true);
    NewButton->setFocus();
    return true;
}

void TWUWIZ::loadLicence(const QByteArray &text, bool withHandler)
{
    const bool rtf = RtfText::isRtf(text);
    // withHandler is true only when the licence directly follows the version page, so the EULA
    // handler runs only on that path and only for a non-RTF text.
    if (!rtf && withHandler && FWebUpdate->OnDownloadedEULA) {
        int res = 4;
        const QStringList lines = TextFile::splitLines(TextFile::decode(text));
        FWebUpdate->OnDownloadedEULA(lines, res);
    }
    loadText(EULAMemo, EULARichEdit, text, rtf);
    showPage(TabSheet4);
}

void TWUWIZ::enableLicenceNext()
{
    // Used by the automatic run, which shows the button as Next without a radio button having been
    // clicked.
    EULAButton->setEnabled(true);
    EULAButton->setText(FStrNext);
    FitButton(EULAButton);
}

void TWUWIZ::fillComponents(Descriptions descriptions, Ticks ticks)
{
    CheckListBox1->clear();
    const QList<TFileDescription> &files = FWebUpdate->FileList().items;
    for (int i = 0; i < files.size(); ++i) {
        const TFileDescription &file = files.at(i);
        // Hidden files get no row but keep their place in the list. For example, files A, hidden B
        // and C give two rows, with stored indexes 0 and 2.
        if (file.Hidden)
            continue;
        QString text = file.Description;
        if (text.isEmpty() && descriptions == Descriptions::ApplicationWhenEmpty)
            text = QStringLiteral("Application");
        auto *item = new QListWidgetItem(text, CheckListBox1);
        item->setData(fileIndexRole, i);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        // A mandatory line keeps its tick as it is.
        if (!file.Mandatory)
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        // Ticks::All ticks every row. Ticks::Preselect ticks only the files whose Preselect is
        // set.
        const bool ticked = ticks == Ticks::All || file.Preselect;
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TWUWIZ::showComponentsPage()
{
    showPage(TabSheet5);
    FilesButton->setEnabled(true);
    FilesButton->setFocus();
}

bool TWUWIZ::CheckFileCount()
{
    // Tests the component's list rather than the visible rows. The close through UpdateDone is
    // deferred while a step is busy.
    if (FWebUpdate->FileList().items.isEmpty()) {
        message(FStrNoNewFiles);
        UpdateDone();
        return false;
    }
    return true;
}

void TWUWIZ::ControlButtonClick()
{
    BusyScope busy(this);
    ControlButton->setEnabled(false);
    if (ControlButton->text() == FStrExit) {
        UpdateDone();
        return;
    }
    // Any nonzero result from HandleActions ends the session.
    if (FWebUpdate->HandleActions() != 0) {
        UpdateDone();
        return;
    }

    // A missing or empty what's-new text, or a handler that turns it down, leads to the
    // licence-or-files step just as if there were no text.
    if (const std::optional<QByteArray> whatsNew = FWebUpdate->GetWhatsNewStream();
        whatsNew && !whatsNew->isEmpty()) {
        if (loadWhatsNew(*whatsNew)) {
            if (FAutoRun) {
                Pause();
                NewButtonClick();
            }
            return;
        }
    }

    offerLicenceOrFiles(true);
}

// After the version page (directPath) or the what's-new page: the licence when there is one,
// else the file list, or the download at once when nothing is listed.
void TWUWIZ::offerLicenceOrFiles(bool directPath)
{
    if (const std::optional<QByteArray> licence = FWebUpdate->GetEULAStream();
        licence && !licence->isEmpty()) {
        loadLicence(*licence, directPath);
        if (FAutoRun) {
            enableLicenceNext();
            Pause();
            EULAButtonClick();
        }
        return;
    }

    // The details must be fetched and processed before fillComponents reads FileList. Without a
    // licence every row starts ticked; after a licence, EULAButtonClick ticks only preselected
    // files.
    FWebUpdate->GetFileDetails();
    FWebUpdate->ProcessFileDetails();
    fillComponents(directPath ? Descriptions::ApplicationWhenEmpty : Descriptions::AsTheyAre,
                   Ticks::All);
    // An empty list closes the wizard here. A list whose files are all hidden passes this check,
    // shows no rows and goes straight to the download.
    if (!CheckFileCount())
        return;
    if (CheckListBox1->count() > 0) {
        showComponentsPage();
        if (FAutoRun) {
            Pause();
            FilesButtonClick();
        }
    } else {
        StartDownload();
    }
}

void TWUWIZ::NewButtonClick()
{
    BusyScope busy(this);
    offerLicenceOrFiles(false);
}

// Both radio buttons share this handler. The caption it sets is only shown to the user;
// EULAButtonClick decides from the radio buttons' state.
void TWUWIZ::RAcceptClick()
{
    if (RAccept->isChecked()) {
        EULAButton->setEnabled(true);
        EULAButton->setText(FStrNext);
    } else if (RNoAccept->isChecked()) {
        EULAButton->setEnabled(true);
        EULAButton->setText(FStrExit);
    }
    FitButton(EULAButton);
}

void TWUWIZ::EULAButtonClick()
{
    BusyScope busy(this);
    // With neither radio button checked the click does nothing.
    if (RAccept->isChecked()) {
        FWebUpdate->GetFileDetails();
        FWebUpdate->ProcessFileDetails();
        fillComponents(Descriptions::AsTheyAre, Ticks::Preselect);
        if (CheckListBox1->count() > 0) {
            showComponentsPage();
            if (FAutoRun) {
                Pause();
                FilesButtonClick();
            }
        } else {
            StartDownload();
        }
    } else if (RNoAccept->isChecked()) {
        UpdateDone();
    }
}

void TWUWIZ::FilesButtonClick()
{
    BusyScope busy(this);
    QList<TFileDescription> &files = FWebUpdate->FileList().items;
    // Every file starts selected and only the files behind unticked rows are cleared, so hidden
    // files, which have no row, are always kept.
    for (TFileDescription &file : files)
        file.Selected = true;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const QListWidgetItem *item = CheckListBox1->item(row);
        const int index = item->data(fileIndexRole).toInt();
        // The bounds check skips any row whose stored index does not fit the list.
        if (item->checkState() != Qt::Checked && index >= 0 && index < files.size())
            files[index].Selected = false;
    }
    // Removing entries renumbers the list, so the indexes stored in the rows stop matching it. For
    // example, rows for indexes 0 and 2 with row 2 unticked leave files 0 and 1, the hidden one.
    files.removeIf([](const TFileDescription &file) { return !file.Selected; });
    if (CheckFileCount())
        StartDownload();
}

void TWUWIZ::StartDownload()
{
    BusyScope busy(this);
    FileLabel->clear();
    FileProgress->setValue(FileProgress->minimum());
    TotalProgress->setValue(TotalProgress->minimum());
    showPage(TabSheet6);
    CancelButton->setEnabled(true);
    CancelButton->setFocus();
    // Under auto-run the cancel button is disabled, so only a close of the window sets FCancelled.
    if (FAutoRun)
        CancelButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // waitCursor records whether the override is still active, because the failure path restores
    // it before its message box. QApplication keeps override cursors on a stack, so restoring
    // twice would remove one pushed somewhere else.
    bool waitCursor = true;
    // -1 marks a failed download. The session is cancelled, UpdateActions still runs, and the
    // Cancelled check below then ends the wizard.
    if (FWebUpdate->GetFileUpdates() == -1) {
        QApplication::restoreOverrideCursor();
        waitCursor = false;
        FWebUpdate->Cancel();
        message(FFailedDownload);
    }
    FWebUpdate->UpdateActions();
    if (waitCursor)
        QApplication::restoreOverrideCursor();

    if (FWebUpdate->Cancelled()) {
        UpdateDone();
        return;
    }
    FWebUpdate->StopConnection();
    if (FWebUpdate->OnSuccess)
        FWebUpdate->OnSuccess();

    const bool restart = FWebUpdate->GetAppNeedsRestart();
    const bool silent = FWebUpdate->SilentRestart();
    // There are three outcomes. Without a restart, the completion page appears with an Exit button
    // and an empty Label8. With a restart that is not silent, the page appears with the form's
    // restart caption. A silent restart shows no page and restarts at once, without a Pause.
    if (!restart) {
        showPage(TabSheet7);
        RestartButton->setText(FStrExit);
        FitButton(RestartButton);
        setCaption(Label8, QString());
        RestartButton->setEnabled(true);
        RestartButton->setFocus();
    } else if (!silent) {
        showPage(TabSheet7);
        RestartButton->setEnabled(true);
        RestartButton->setFocus();
    }
    if (FAutoRun || (silent && restart)) {
        if (!silent)
            Pause();
        RestartButtonClick();
    }
}

void TWUWIZ::FileProgressChanged(const QString &fileName, qint64 pos, qint64 size)
{
    // cut is the last separator of either kind, or -1 when there is none, so mid(cut + 1) gives
    // the bare name. For example, "a/b\\c.dll" gives "c.dll".
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    // Long names are shortened in the middle rather than cut off at the window's edge.
    FileLabel->setText(FileLabel->fontMetrics().elidedText(fileName.mid(cut + 1), Qt::ElideMiddle,
                                                           FileLabel->width()));
    FileLabel->setToolTip(fileName.mid(cut + 1));
    setProgressBar(FileProgress, pos, size);
    const TFileList &list = FWebUpdate->FileList();
    // The total is the position in the current file plus the sizes already completed. For example,
    // byte 300 of the current file after 2000 completed bytes out of 5000 shows 2300 of 5000.
    setProgressBar(TotalProgress, pos + list.CompletedSize(), list.TotalSize());
    // Lets repaints and clicks on Cancel or the close button run during the download; this is
    // where the other handlers can run inside a busy step.
    QApplication::processEvents();
}

void TWUWIZ::CancelButtonClick()
{
    // Only records the request; nothing stops here.
    FCancelled = true;
}

void TWUWIZ::RestartButtonClick()
{
    // The same button reads Exit when no restart is needed, so it then simply closes the window.
    if (FWebUpdate->GetAppNeedsRestart())
        FWebUpdate->DoRestart();
    else
        close();
}

bool TWUWIZ::openWithDesktop(const QString &path)
{
    // startDetached reports only whether xdg-open could be started, not whether it opened the
    // file.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

void TWUWIZ::saveAndOpen(QPlainTextEdit *memo, const QString &fileName)
{
    // The path is the component's temporary directory joined with the fixed name, so each view
    // overwrites the previous file.
    const QString path = toFileSystemPath(FWebUpdate->WinTempDir() + fileName);
    QSaveFile file(path);
    QString text = memo->toPlainText();
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was. The text is written as UTF-8 and ends with a newline when it is not empty.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        message(QStringLiteral("Cannot save ") + path + QStringLiteral(": ") + file.errorString());
        return;
    }
    if (!openWithDesktop(path))
        message(QStringLiteral("Cannot open ") + path +
                QStringLiteral(": the desktop's opener xdg-open could not be started"));
}

void TWUWIZ::ViewinNotepad1Click()
{
    saveAndOpen(WhatsNewMemo, QStringLiteral("whatsnew.txt"));
}

void TWUWIZ::ViewinNotepad2Click()
{
    saveAndOpen(EULAMemo, QStringLiteral("eula.txt"));
}
