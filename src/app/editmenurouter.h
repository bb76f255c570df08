#pragma once

#include "syntaxmemo.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

// Routes the Edit menu's commands to the editor pane the user is in: it follows the focus between
// the two editors, runs Undo, Cut, Copy and Paste on the focused one, and enables each action only
// while that editor can run it.
class EditMenuRouter : public QObject {
    Q_OBJECT
public:
    struct Actions {
        QAction *undo;
        QAction *cut;
        QAction *copy;
        QAction *paste;
    };

    EditMenuRouter(QMenu *editMenu, const Actions &actions, SyntaxMemo *output,
                   SyntaxMemo *errors = nullptr);

    // The errors editor, when it is made after the router.
    void setErrors(SyntaxMemo *errors);

    SyntaxMemo *focusedEditor() const { return m_focusedEditor; }
    void updateActions();

private:
    void focusChanged(QWidget *previous, QWidget *now);

    Actions m_actions;
    QPointer<SyntaxMemo> m_output;
    QPointer<SyntaxMemo> m_errors;
    QPointer<SyntaxMemo> m_focusedEditor;
};
