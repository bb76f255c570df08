#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Texts published with an update may be rich text. Qt has no reader for it, so this one covers
// what such texts use: paragraphs, line breaks, tabs, bold, italic, underline, strike-through,
// font sizes, colours, alignment, code-page and Unicode characters. Font tables, style sheets,
// pictures, document information and other destinations are skipped; nothing is ever shown as
// control words.
namespace RtfText {

// True when the text starts with "{\rtf" in any case.
bool isRtf(const QByteArray &text);

// Replaces the document's content with the formatted text.
void load(QTextDocument &document, const QByteArray &rtf);

// The text alone, paragraphs separated by line breaks.
QString toPlainText(const QByteArray &rtf);

} // namespace RtfText
