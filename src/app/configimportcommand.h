#pragma once

#include <QString>

class TForm1;
struct ConfigImport;
struct ImportRequest;

// File > Import Configuration: reads configuration text from a file or the clipboard and hands it
// to the document, which loads the device it names as picking it in the MCU box would and chooses
// exactly the options it names; reports what was taken and what was not.
class ConfigImportCommand {
public:
    explicit ConfigImportCommand(TForm1 &form) : m_form(form) {}

    static QString fileFilters();

    // Asks for a file; a cancelled dialog does nothing.
    void importFromFile();
    void importFromClipboard();

    // How the window takes a device and choices in: the MCU box names the device, picking it
    // there loads it, and the tree shows the chosen marks. Carrying choices goes the same way.
    ImportRequest request();

private:
    // What was taken and what was not; empty when the device load failed (the load has reported
    // that itself).
    static QString report(const ConfigImport &imported);
    void showReport(const QString &report);

    TForm1 &m_form;
};
