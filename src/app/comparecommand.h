#pragma once

#include <QByteArray>
#include <QString>

class TForm1;

// File > Compare With...: reads a configuration text or firmware file into a document of its own,
// as a configuration of the loaded device, and shows the settings in which it differs from the
// current choices, from where the user can take the file's options one by one.
class CompareCommand {
public:
    explicit CompareCommand(TForm1 &form) : m_form(form) {}

    static QString fileFilters();

    // Asks for a file; a cancelled dialog does nothing.
    void compareWithFile();
    // Throws OrvexError when the file cannot be read as a configuration of the loaded device.
    void compare(const QString &fileName, const QByteArray &bytes);

private:
    TForm1 &m_form;
};
