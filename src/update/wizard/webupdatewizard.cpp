/*
 * Runs the update wizard window modally over a TWebUpdate component. Execute creates a TWUWIZ and
 * applies the billboard, border, font and language settings to it. While the window is open, it
 * replaces the component's progress and cancel callbacks with ones that feed that window, and it
 * puts the previous callbacks back afterwards if the component still exists. FWuWiz holds the open
 * window, so CloseWizard and window() can reach it from outside Execute.
 */
#include "webupdatewizard.h"

#include "dialogplacement.h"
#include "orvexerror.h"
#include "packagemanager.h"
#include "updateprompts.h"
#include "webupdate.h"
#include "webupdatewizardlanguage.h"
#include "wuwiz.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

TWebUpdateWizard::TWebUpdateWizard(QObject *owner) : QObject(owner)
{
    // The default font is bold Verdana at 12 pixels; Execute applies it to the whole wizard
    // window.
    Font = QFont(QStringLiteral("Verdana"));
    Font.setBold(true);
    Font.setPixelSize(12);
}

TWebUpdateWizard::~TWebUpdateWizard() = default;

void TWebUpdateWizard::InitLanguage(TWUWIZ *window, const TWebUpdateWizardLanguage *language)
{
    // When no language is given, default texts are created and kept only for this call.
    std::unique_ptr<TWebUpdateWizardLanguage> defaults;
    if (!language) {
        defaults = std::make_unique<TWebUpdateWizardLanguage>();
        language = defaults.get();
    }
    const TWebUpdateWizardLanguage &l = *language;
    // Labels are resized to fit their new text.
    auto caption = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
    };
    // The welcome text is wrapped to the label's current width, so the label is not resized.
    TWUWIZ::setWrappedText(window->WelcomeLabel, l.Welcome, window->WelcomeLabel->width());
    window->StartButton->setText(l.StartButton);
    window->ControlButton->setText(l.GetUpdateButton);
    caption(window->Label1, l.WhatsNew);
    window->NewButton->setText(l.NextButton);
    // Three page buttons share the Next caption.
    window->EULAButton->setText(l.NextButton);
    window->FilesButton->setText(l.NextButton);
    caption(window->Label2, l.License);
    window->RAccept->setText(l.AcceptLicense);
    window->RNoAccept->setText(l.NotAcceptLicense);
    caption(window->Label3, l.ComponentsAvail);
    caption(window->Label4, l.DownloadingFiles);
    caption(window->Label5, l.CurrentProgress);
    caption(window->Label6, l.TotalProgress);
    window->CancelButton->setText(l.CancelButton);
    caption(window->Label7, l.UpdateComplete);
    caption(window->Label8, l.RestartInfo);
    window->RestartButton->setText(l.RestartButton);

    // These strings are stored on the window rather than shown here.
    window->FStrNewFound = l.NewVersionFound;
    window->FStrNewVersion = l.NewVersion;
    window->FStrCurVersion = l.CurrentVersion;
    window->FStrNoNewVersion = l.NoNewVersionAvail;
    window->FStrUCNewVersion = l.NewVersionAvail;
    window->FStrGetUpdate = l.GetUpdateButton;
    window->FStrExit = l.ExitButton;
    window->FStrNoNewFiles = l.NoFilesFound;
    window->FStrCannotConnect = l.CannotConnect;
    window->FStrNoUpdate = l.NoUpdateOnServer;
    window->FStrNext = l.NextButton;
    window->FFailedDownload = l.FailedDownload;
    window->FStrWhatsNewPopup = l.WhatsNewPopup;
    window->FStrLicensePopup = l.LicensePopup;
}

void TWebUpdateWizard::Execute(bool InitPath)
{
    if (!WebUpdate)
        throw OrvexError(QStringLiteral("No WebUpdate component assigned"));
    // A copy kept current by the package manager gets one information box, if the component has
    // prompts, and no wizard.
    if (WebUpdate->UpdatedByPackageManager()) {
        if (UpdatePrompts *prompts = WebUpdate->prompts())
            prompts->showMessage(PackageManager::updatedBySystemText(),
                                 UpdatePrompts::BoxKind::Information);
        return;
    }
    if (InitPath)
        QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Only a widget owner becomes the window's parent; any other owner leaves the window
    // top-level.
    auto *ownerWindow = qobject_cast<QWidget *>(parent());
    // The owner window may take the wizard with it when the program ends during the wizard.
    QPointer<TWUWIZ> window = new TWUWIZ(ownerWindow);
    FWuWiz = window;

    // With no border, the window is frameless and is sized below to Shape1 plus one pixel on each
    // side.
    if (BorderStyle == bsNone)
        window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (!m_billBoard.isNull())
        window->Billboard->setPixmap(m_billBoard);
    window->Billboard->setGeometry(BillBoardLeft, BillBoardTop, BillBoardWidth, BillBoardHeight);
    window->Billboard->setScaledContents(BillBoardStretch);
    window->Billboard->setAlignment(BillBoardCenter ? Qt::AlignCenter
                                                    : Qt::AlignLeft | Qt::AlignTop);
    window->setFont(Font);

    InitLanguage(window, Language);

    if (BorderStyle == bsNone)
        window->setFixedSize(window->Shape1->width() + 2, window->Shape1->height() + 2);
    else
        window->Shape1->setFrameStyle(QFrame::NoFrame); // outline in the face colour

    window->FAutoRun = AutoRun;
    window->FAutoStart = AutoStart;
    TWebUpdate *update = WebUpdate;
    // The component's own callbacks are moved out here and moved back after exec.
    auto previousCancel = std::move(update->OnProgressCancel);
    auto previousProgress = std::move(update->OnFileProgress);
    // The lambdas hold a raw pointer. Before the window is deleted they are replaced, or they have
    // gone with the component.
    TWUWIZ *w = window;
    update->OnFileProgress = [w](const QString &file, qint64 pos, qint64 size) {
        w->FileProgressChanged(file, pos, size);
    };
    // Asked while a transfer waits for its server too: Close and Esc must get through then.
    update->OnProgressCancel = [w](bool &cancel) {
        // Processing events lets a Cancel click or a close set FCancelled before it is read.
        QApplication::processEvents();
        cancel = w->FCancelled;
    };
    // The flag is reset on each run, so a new run starts uncancelled.
    window->FCancelled = false;
    window->FWebUpdate = update;

    window->setWindowTitle(Caption);
    // Placement happens after all sizing, just before the modal loop.
    place(window);
    window->exec();

    // FWuWiz is cleared first, so CloseWizard and window() no longer reach a window about to be
    // deleted.
    FWuWiz = nullptr;
    // The component may have gone while the window was open.
    if (WebUpdate) {
        WebUpdate->OnProgressCancel = std::move(previousCancel);
        WebUpdate->OnFileProgress = std::move(previousProgress);
    }
    // If the owner already deleted the window, the QPointer is null and delete does nothing.
    delete window;
}

void TWebUpdateWizard::CloseWizard()
{
    // The QPointer is null outside Execute or after the window is gone, so this then does nothing.
    if (FWuWiz)
        FWuWiz->close();
}

void TWebUpdateWizard::place(TWUWIZ *window) const
{
    // poDesigned keeps the window's own position. The main-form and owner-form cases both centre
    // on the owner widget.
    switch (Position) {
    case poDesigned:
        break;
    case poScreenCenter:
        centreOnScreen(window);
        break;
    case poMainFormCenter:
    case poOwnerFormCenter:
        centreOnWindow(window, qobject_cast<const QWidget *>(parent()));
        break;
    }
}

TWUWIZ *TWebUpdateWizard::window() const
{
    return FWuWiz;
}
