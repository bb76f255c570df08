#pragma once

#include <QByteArray>

class QTextEdit;

// Puts a what's-new or licence text into a read-only text box: rich text formatted, plain text
// decoded as the program's text files are (byte-order mark, else Windows-1252).
void showUpdateText(QTextEdit *box, const QByteArray &text, bool rtf);
