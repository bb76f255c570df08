#pragma once

#include <memory>

class EditMenuRouter;
class TForm1;

class McuBoxInput;

// The window's controls wired to its handlers: the MCU box, the tree and its pop-up menu, the
// main menu, the smart tags and token hints of the editor pane; the Edit menu's commands go to
// whichever editor has the focus.
class HandlerWiring {
public:
    explicit HandlerWiring(TForm1 &form);
    ~HandlerWiring();

    McuBoxInput &mcuBoxInput() { return *m_mcuBoxInput; }

    EditMenuRouter &editMenu() { return *m_editMenu; }

private:
    std::unique_ptr<McuBoxInput> m_mcuBoxInput;
    std::unique_ptr<EditMenuRouter> m_editMenu;
};
