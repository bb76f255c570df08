#pragma once

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class TWebUpdate;
class TWebUpdateWizardLanguage;
class TWUWIZ;

// The update wizard component: its settings, and Execute, which runs the wizard window modally
// over the update component named by WebUpdate.
class TWebUpdateWizard : public QObject {
    Q_OBJECT

public:
    enum TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
    enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };

    // The owner, when it is a window, is the main form the wizard can be centred on.
    explicit TWebUpdateWizard(QObject *owner = nullptr);
    ~TWebUpdateWizard() override;

    // Runs the wizard and returns when it closes. With InitPath the current folder becomes the
    // program's folder first. A copy the system's package manager updates gets one box that says
    // so instead. Throws OrvexError when no update component is assigned.
    void Execute(bool InitPath = true);
    // Closes the open wizard window, if any.
    void CloseWizard();
    // Puts the texts into a wizard window; null stands for the default texts.
    static void InitLanguage(TWUWIZ *window, const TWebUpdateWizardLanguage *language);

    // Cleared automatically when the named component goes away.
    QPointer<TWebUpdate> WebUpdate;
    QPointer<TWebUpdateWizardLanguage> Language;
    bool AutoStart = false;
    bool AutoRun = false;
    QString Caption;
    TPosition Position = poScreenCenter;
    TFormBorderStyle BorderStyle = bsDialog;
    QFont Font;
    int BillBoardTop = 27;
    int BillBoardLeft = 9;
    int BillBoardHeight = 201;
    int BillBoardWidth = 116;
    bool BillBoardStretch = false;
    bool BillBoardCenter = false;

    const QPixmap &BillBoard() const { return m_billBoard; }
    // Stores a copy of the picture.
    void setBillBoard(const QPixmap &picture) { m_billBoard = picture.copy(); }

    // The open window while Execute runs, else null.
    TWUWIZ *window() const;

private:
    void place(TWUWIZ *window) const;

    QPixmap m_billBoard;
    QPointer<TWUWIZ> FWuWiz;
};
