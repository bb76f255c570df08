/*
 * Connects the main form's widgets, menu actions and callbacks to TForm1's handlers, all in the
 * constructor. Most links are Qt connections with the form as their context object. The smart-tag
 * click and the token hint are set as callback members instead. The object owns the McuBoxInput
 * around the MCU box and the EditMenuRouter for the Edit menu, and both live exactly as long as it
 * does.
 */
#include "handlerwiring.h"

#include "Unit1.h"
#include "editmenurouter.h"
#include "mcuboxinput.h"
#include "mcucombobox.h"
#include "smarttagmanager.h"
#include "tokenhints.h"

#include <QLineEdit>

HandlerWiring::HandlerWiring(TForm1 &form)
{
    TForm1 *f = &form;
    QObject::connect(f->CPU_ComboBox, &McuComboBox::dropDown, f, &TForm1::CPU_ComboBoxDropDown);
    QObject::connect(f->CPU_ComboBox, &McuComboBox::closeUp, f, &TForm1::CPU_ComboBoxCloseUp);
    // Entering, key presses and picks in the box are read through McuBoxInput's signals, not the
    // combo box's own.
    m_mcuBoxInput = std::make_unique<McuBoxInput>(f->CPU_ComboBox);
    QObject::connect(m_mcuBoxInput.get(), &McuBoxInput::entered, f, &TForm1::CPU_ComboBoxEnter);
    QObject::connect(m_mcuBoxInput.get(), &McuBoxInput::keyPressed, f,
                     &TForm1::CPU_ComboBoxKeyDown);
    QObject::connect(m_mcuBoxInput.get(), &McuBoxInput::picked, f, &TForm1::CPU_ComboBoxChange);
    // textEdited fires only on user edits, not on setText, so only typing sets SelectingMCU.
    QObject::connect(f->CPU_ComboBox->lineEdit(), &QLineEdit::textEdited, f,
                     [f] { f->SelectingMCU = true; });
    QObject::connect(f->ADD_Button, &QPushButton::clicked, f, &TForm1::ADD_ButtonClick);

    QObject::connect(f->Level1Button, &QToolButton::clicked, f, &TForm1::Level1ButtonClick);
    QObject::connect(f->Level2Button, &QToolButton::clicked, f, &TForm1::Level2ButtonClick);
    QObject::connect(f->Level3Button, &QToolButton::clicked, f, &TForm1::Level3ButtonClick);
    QObject::connect(f->Level4Button, &QToolButton::clicked, f, &TForm1::Level4ButtonClick);

    QObject::connect(f->TreeView1, &QTreeWidget::customContextMenuRequested, f,
                     [f](const QPoint &pos) {
                         f->PopupMenu1Popup();
                         // `pos` is in viewport coordinates, so it is mapped from the viewport to
                         // a global position for the popup.
                         f->PopupMenu1->popup(f->TreeView1->viewport()->mapToGlobal(pos));
                     });
    QObject::connect(f->PopupMenu1, &QMenu::aboutToShow, f, &TForm1::PopupMenu1Popup);
    QObject::connect(f->Select1, &QAction::triggered, f, &TForm1::UseThisOption1Click);
    QObject::connect(f->Unselect1, &QAction::triggered, f, &TForm1::Unselect1Click);
    // The tree's own choose and unselect requests go to the same handlers as the pop-up menu's
    // Select and Unselect.
    QObject::connect(f->TreeView1, &ConfigTreeView::chooseRequested, f,
                     &TForm1::UseThisOption1Click);
    QObject::connect(f->TreeView1, &ConfigTreeView::unselectRequested, f, &TForm1::Unselect1Click);

    QObject::connect(f->New1, &QAction::triggered, f, &TForm1::New1Click);
    QObject::connect(f->Exit1, &QAction::triggered, f, &TForm1::Exit1Click);
    QObject::connect(f->ImportConfiguration1, &QAction::triggered, f,
                     &TForm1::ImportConfiguration1Click);
    QObject::connect(f->ImportClipboard1, &QAction::triggered, f, &TForm1::ImportClipboard1Click);
    QObject::connect(f->CarryChoices1, &QAction::triggered, f, &TForm1::CarryChoices1Click);
    QObject::connect(f->CompareWith1, &QAction::triggered, f, &TForm1::CompareWith1Click);
    QObject::connect(f->ExportConfiguration1, &QAction::triggered, f,
                     &TForm1::ExportConfiguration1Click);
    QObject::connect(f->CheckforUpdates1, &QAction::triggered, f, &TForm1::CheckforUpdates1Click);
    QObject::connect(f->DevicePacks1, &QAction::triggered, f, &TForm1::DevicePacks1Click);
    QObject::connect(f->About1, &QAction::triggered, f, &TForm1::About1Click);

    m_editMenu = std::make_unique<EditMenuRouter>(
        f->Edit1, EditMenuRouter::Actions{f->Undo1, f->Cut1, f->Copy1, f->Paste1}, f->SyntaxMemo1);
    QObject::connect(f->CopyAll1, &QAction::triggered, f, &TForm1::CopyAll1Click);
    // Copy All follows whether the editor holds any text at all.
    const auto syncCopyAll = [f] {
        f->CopyAll1->setEnabled(!f->SyntaxMemo1->document()->isEmpty());
    };
    // Run once now so the action starts in the right state, and then again on every text change.
    syncCopyAll();
    QObject::connect(f->SyntaxMemo1, &QPlainTextEdit::textChanged, f, syncCopyAll);

    // These are plain callback members, not signals, and both lambdas hold the raw form pointer,
    // so they depend on the form still being alive when they are called.
    f->SmartTagManager1->OnSmartTagClick = [f](TSmartTagManager *sender, TSmartTagWnd *tag,
                                               Qt::MouseButton button) {
        f->SmartTagManager1SmartTagClick(sender, tag, button);
    };
    f->SyntaxMemo1->tokenHints()->OnGetTokenHint = [f](SyntaxMemo *sender, int tokenIndex,
                                                       QString &hintText) {
        f->GetTokenHint(sender, tokenIndex, hintText);
    };
    QObject::connect(f->SmartTagPopup, &SmartTagMenu::entryTriggered, f,
                     &TForm1::SmartTagPopupClick);
}

// Defined here, where McuBoxInput and EditMenuRouter are complete types, so the unique_ptr members
// can delete them.
HandlerWiring::~HandlerWiring() = default;
