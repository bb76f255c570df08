/*
 * Fills the box with formatted rich text or decoded plain text, then moves the cursor back to the
 * top.
 */
#include "updatetext.h"

#include "rtftext.h"
#include "textfile.h"

#include <QTextEdit>

void showUpdateText(QTextEdit *box, const QByteArray &text, bool rtf)
{
    if (rtf) {
        RtfText::load(*box->document(), text);
    } else {
        box->setPlainText(TextFile::decode(text));
    }
    box->moveCursor(QTextCursor::Start);
}
