#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TForm1;

// File > Export Configuration: writes the editor pane's text to a file, replacing it whole or not
// at all. The text goes out in Windows-1252, as the program reads text without a byte-order mark,
// unless it holds a character that code page lacks: then in UTF-8 behind a byte-order mark.
class ConfigExportCommand {
public:
    explicit ConfigExportCommand(TForm1 &form) : m_form(form) {}

    static QString fileFilters();
    // The file name extension that fits text highlighted by `lexer` ("asm" for the assembler's,
    // "c" for C's).
    static QString suffixFor(const QString &lexer);
    static QByteArray encode(const QStringList &lines);

    // Asks for a file, proposing the device's name; a cancelled dialog does nothing.
    void exportToFile();
    // Throws OrvexError when the file cannot be written.
    void exportTo(const QString &path);

private:
    TForm1 &m_form;
};
