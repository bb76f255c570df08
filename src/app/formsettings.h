#pragma once

class QWidget;
class TPropsManager;

// The main window's two settings managers as the window uses them: `PropsManager1` keeps the
// output options, the MCU box's text and the window state under the settings key,
// `PropsManager2` the window's outer bounds under the window key.
class FormSettings {
public:
    explicit FormSettings(QWidget *form);

    TPropsManager *const PropsManager1;
    TPropsManager *const PropsManager2;

    // Restores the window's bounds, then the main settings, from one read of the store; writes
    // nothing. Returns whether the store held both keys.
    bool restore();
    // Makes whichever key the store lacks, in one write.
    void createKeys();
    // The main settings always; the bounds only from a window in the normal state, so that a
    // maximised window keeps those of its last close in the normal state.
    void save(bool normalState);
};
