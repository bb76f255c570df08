#pragma once

#include <QByteArray>
#include <QString>

class TForm1;
struct ConfigTextMatch;

// File > Import Configuration: reads configuration text from a file or the clipboard, loads the
// device it names as typing the name into the MCU box and pressing Enter would, chooses exactly
// the options it names and reports what was taken and what was not.
class ConfigImportCommand {
public:
    explicit ConfigImportCommand(TForm1 &form) : m_form(form) {}

    static QString fileFilters();

    // Asks for a file; a cancelled dialog does nothing.
    void importFromFile();
    void importFromClipboard();

    // Imports the text and returns the report to show, or an empty text when the device load
    // failed (the load has reported that itself). Throws OrvexError when no device can be found.
    QString importText(const QString &text);
    // Imports the configuration words of a firmware HEX file into the loaded device. Throws
    // OrvexError for a damaged file or when no device is loaded; nothing changes then.
    QString importHex(const QByteArray &bytes);

private:
    QString applyMatch(const ConfigTextMatch &match, const QString &device);
    void showReport(const QString &report);

    TForm1 &m_form;
};
