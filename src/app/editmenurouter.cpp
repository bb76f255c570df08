/*
 * Ties the Edit menu's four actions to whichever of the output and errors editors last held the
 * focus. A change of focus, a command-state change in either editor and the menu's opening all
 * call updateActions. That method enables each action from the focused editor's canRun, and a
 * triggered action runs its command on that editor. The editors are held by QPointer, so an editor
 * that has been destroyed reads as null.
 */
#include "editmenurouter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <utility>

EditMenuRouter::EditMenuRouter(QMenu *editMenu, const Actions &actions, SyntaxMemo *output,
                               SyntaxMemo *errors)
    : m_actions(actions), m_output(output)
{
    connect(editMenu, &QMenu::aboutToShow, this, &EditMenuRouter::updateActions);
    const auto editCommand = [this](QAction *action, SyntaxMemo::Command command) {
        connect(action, &QAction::triggered, this, [this, command] {
            // With no focused editor, a triggered action does nothing.
            if (SyntaxMemo *editor = focusedEditor())
                editor->run(command);
        });
    };
    editCommand(actions.undo, SyntaxMemo::Undo);
    editCommand(actions.cut, SyntaxMemo::Cut);
    editCommand(actions.copy, SyntaxMemo::Copy);
    editCommand(actions.paste, SyntaxMemo::Paste);
    connect(qApp, &QApplication::focusChanged, this, &EditMenuRouter::focusChanged);
    connect(output, &SyntaxMemo::commandStateChanged, this, &EditMenuRouter::updateActions);
    if (errors)
        setErrors(errors);
    updateActions();
}

void EditMenuRouter::setErrors(SyntaxMemo *errors)
{
    // Without this, a replaced errors editor would keep calling updateActions.
    if (m_errors)
        disconnect(m_errors, nullptr, this, nullptr);
    m_errors = errors;
    connect(errors, &SyntaxMemo::commandStateChanged, this, &EditMenuRouter::updateActions);
}

void EditMenuRouter::focusChanged(QWidget *previous, QWidget *now)
{
    Q_UNUSED(previous);
    // The cast holds because `now` has just been matched against one of the two SyntaxMemo
    // pointers.
    if (now && (now == m_output || now == m_errors))
        m_focusedEditor = static_cast<SyntaxMemo *>(now);
    // A menu opened by keyboard takes the focus for itself; its commands still mean the editor
    // the user was in, and the focus goes back there when the menu closes.
    else if (now && !qobject_cast<QMenuBar *>(now) && !qobject_cast<QMenu *>(now))
        m_focusedEditor = nullptr;
    updateActions();
}

void EditMenuRouter::updateActions()
{
    SyntaxMemo *editor = focusedEditor();
    const std::pair<QAction *, SyntaxMemo::Command> items[] = {{m_actions.undo, SyntaxMemo::Undo},
                                                               {m_actions.cut, SyntaxMemo::Cut},
                                                               {m_actions.copy, SyntaxMemo::Copy},
                                                               {m_actions.paste, SyntaxMemo::Paste}};
    for (const auto &[action, command] : items)
        action->setEnabled(editor && editor->canRun(command));
}
