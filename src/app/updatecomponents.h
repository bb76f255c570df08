#pragma once

#include <memory>

class QWidget;
class TWebUpdate;
class TWebUpdateWizard;
class WindowPrompts;

// The update component and its wizard as Help > Check for Updates runs them, with the window's
// prompts. Made on first use: a start that never checks for updates does not pay for the wizard.
class UpdateComponents {
public:
    explicit UpdateComponents(QWidget *form);
    ~UpdateComponents();

    TWebUpdate *const WebUpdate1;
    TWebUpdateWizard *const WebUpdateWizard1;

private:
    std::unique_ptr<WindowPrompts> m_prompts;
};
