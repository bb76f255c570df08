/*
 * Parses RTF bytes into a QTextDocument in one forward pass. Reader walks the bytes while keeping
 * a GroupState; '{' pushes a copy of that state and '}' restores it, so formatting and skipping
 * end with their group. Plain bytes collect in a buffer. Whenever a group, control word or special
 * character interrupts them, the buffer is decoded with the current code page and inserted with
 * the current format. Control words change the state, insert paragraphs or special characters, or
 * mark destinations to skip. The RtfText functions wrap the reader: isRtf checks the header, load
 * fills a document, and toPlainText renders into a scratch document and flattens it.
 */
#include "rtftext.h"

#include <QColor>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Groups deeper than this are read as text of the enclosing group; no real text comes close.
constexpr int maxDepth = 256;

// clang-format off
const char *const skippedDestinations[] = {
    "fonttbl",   "stylesheet",  "info",      "pict",       "header",       "headerl",
    "headerr",   "headerf",     "footer",    "footerl",    "footerr",      "footerf",
    "footnote",  "object",      "fldinst",   "themedata",  "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl", "listtable",  "listoverridetable",
    "rsidtbl",   "generator",   "pgdsctbl",  "filetbl",    "revtbl",       "bkmkstart",
    "bkmkend",   "listtext",    "pntext",    "pntxta",     "pntxtb",       "shppict",
    "nonshppict", "template",   "annotation", "atnid",     "atnauthor",    "comment",
};
// clang-format on

struct GroupState {
    // This character format is applied to every insertion made while this group is current.
    QTextCharFormat format;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    // The flag is set for named destinations, the colour table and \* groups. Nested groups
    // inherit it, because the state is copied on push.
    bool skip = false;
    // Inside the colour table, ';' ends an entry and only the red, green and blue words are read.
    bool colourTable = false;
};

class Reader {
public:
    Reader(QTextDocument &document, const QByteArray &rtf)
        : m_rtf(rtf), m_cursor(&document), m_decoder("windows-1252")
    {
        // The cursor is rebuilt after clear, so it starts at the emptied document. m_base takes
        // that cursor's character format as its starting point.
        document.clear();
        m_cursor = QTextCursor(&document);
        m_base = m_cursor.charFormat();
        // Rich text starts upright and regular whatever font the box shows plain text in (the
        // wizard's is bold), so the text's own \b decides alone.
        m_base.setFontWeight(QFont::Normal);
        m_base.setFontItalic(false);
        m_base.setFontUnderline(false);
        m_base.setFontStrikeOut(false);
        m_state.format = m_base;
    }

    void run()
    {
        // m_pos is shared with controlSymbolOrWord, which moves it past whole control words,
        // parameters and hex escapes.
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf.at(m_pos++);
            if (c == '{') {
                flushText();
                // Past maxDepth a '{' pushes nothing. m_ignoredGroups counts these braces, so
                // their matching '}' pops nothing either and the stack stays in step.
                if (m_stack.size() >= maxDepth) {
                    ++m_ignoredGroups;
                    continue;
                }
                m_stack.append(m_state);
                // m_newGroup tells controlWord that the next word is the first in this group,
                // which is the only place a destination name counts.
                m_newGroup = true;
                continue;
            }
            if (c == '}') {
                flushText();
                if (m_ignoredGroups > 0) {
                    --m_ignoredGroups;
                    continue;
                }
                // A stray '}' with nothing pushed keeps the current state.
                if (!m_stack.isEmpty())
                    m_state = m_stack.takeLast();
                // Restoring a group can change the alignment, so the current block is brought in
                // line.
                applyAlignment();
                m_newGroup = false;
                continue;
            }
            if (c == '\\') {
                controlSymbolOrWord();
                m_newGroup = false;
                continue;
            }
            m_newGroup = false;
            // Raw line ends are not text in RTF; only control words or an escaped line end make
            // paragraphs.
            if (c == '\r' || c == '\n')
                continue;
            // An entry with no colour words stays an invalid QColor, and \cf later treats it as
            // the automatic colour.
            if (m_state.colourTable && c == ';') {
                m_colours.append(m_nextColour);
                m_nextColour = QColor();
                continue;
            }
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                continue;
            }
            m_bytes.append(c);
        }
        // Text left after the last byte is still inserted.
        flushText();
    }

private:
    void controlSymbolOrWord()
    {
        // A backslash at the very end of the input is ignored.
        if (m_pos >= m_rtf.size())
            return;
        const char c = m_rtf.at(m_pos);
        // A non-letter after the backslash is a one-character control symbol.
        if (!isAsciiLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_rtf.size() && isAsciiLetter(m_rtf.at(m_pos)))
            ++m_pos;
        const QByteArray word = m_rtf.mid(start, m_pos - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        // The parameter is an optional '-' followed by digits. Once the value reaches 100000000,
        // further digits are consumed but ignored, so the int cast cannot overflow. For example,
        // \fs24 gives word "fs" and param 24.
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_rtf.size() && m_rtf.at(m_pos) >= '0' && m_rtf.at(m_pos) <= '9') {
            hasParam = true;
            if (param < 100000000)
                param = param * 10 + (m_rtf.at(m_pos) - '0');
            ++m_pos;
        }
        if (negative)
            param = -param;
        // One space after a control word is its delimiter, not text.
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == ' ')
            ++m_pos;
        controlWord(word, hasParam, static_cast<int>(param));
    }

    void controlSymbol(char c)
    {
        switch (c) {
        // Escaped braces and backslashes become literal text.
        case '\\':
        case '{':
        case '}':
            text(QString(QLatin1Char(c)));
            break;
        case '\'': {
            if (m_pos + 2 <= m_rtf.size()) {
                bool ok = false;
                const int value = m_rtf.mid(m_pos, 2).toInt(&ok, 16);
                m_pos += 2;
                if (ok) {
                    if (m_pendingSkip > 0)
                        --m_pendingSkip;
                    else if (!m_state.skip)
                        m_bytes.append(static_cast<char>(value));
                }
            }
            break;
        }
        case '*':
            // An optional destination: readers that do not know it skip it.
            m_state.skip = true;
            break;
        case '~':
            text(QString(QChar(0x00A0)));
            break;
        case '_':
            text(QString(QChar(0x2011)));
            break;
        // A backslash followed by a raw line end is a paragraph break.
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break; // optional hyphen and the formula character show nothing
        }
    }

    void controlWord(const QByteArray &word, bool hasParam, int param)
    {
        // A word with no parameter, or with a non-zero one, switches its property on: \b turns
        // bold on and \b0 turns it off.
        const bool on = !hasParam || param != 0;
        // A destination name counts only as the first word of a group. It marks the group's copied
        // state as skipped, and the group's '}' brings back the outer state.
        if (m_newGroup) {
            for (const char *name : skippedDestinations) {
                if (word == name) {
                    flushText();
                    m_state.skip = true;
                    return;
                }
            }
        }
        // The colour table is recognised anywhere in a group. It rebuilds m_colours from scratch,
        // and its own text is skipped.
        if (word == "colortbl") {
            flushText();
            m_state.skip = true;
            m_state.colourTable = true;
            m_colours.clear();
            m_nextColour = QColor();
            return;
        }
        // Inside the colour table every other control word is ignored.
        if (m_state.colourTable) {
            if (word == "red")
                colourPart(&QColor::setRed, param);
            else if (word == "green")
                colourPart(&QColor::setGreen, param);
            else if (word == "blue")
                colourPart(&QColor::setBlue, param);
            return;
        }
        // A negative length skips nothing, and a length past the end stops at the end.
        if (word == "bin") {
            // Binary data of the given length follows; never text.
            m_pos = std::min<qsizetype>(m_rtf.size(), m_pos + std::max(0, param));
            return;
        }
        // \ansicpgN switches the decoder to windows-N only if Qt knows that code page. Bytes
        // already buffered are decoded first, with the old code page.
        if (word == "ansicpg" && hasParam) {
            QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(param));
            if (decoder.isValid()) {
                flushText();
                m_decoder = std::move(decoder);
            }
            return;
        }
        if (word == "u" && hasParam) {
            flushText();
            text(QString(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param))));
            m_pendingSkip = m_state.unicodeSkip;
            return;
        }
        // A negative count becomes 0. The count belongs to the group, so it ends with the group.
        if (word == "uc") {
            m_state.unicodeSkip = std::max(0, param);
            return;
        }
        // Everything past this point changes visible text or formatting, so skipped groups stop
        // here. The checks above still run there to keep the byte stream in step.
        if (m_state.skip)
            return;
        flushText();
        if (word == "par" || word == "sect" || word == "page") {
            paragraph();
        } else if (word == "line") {
            text(QString(QChar::LineSeparator));
        } else if (word == "tab") {
            text(QStringLiteral("\t"));
        } else if (word == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (word == "endash") {
            text(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (word == "lquote") {
            text(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            text(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            text(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            text(QString(QChar(0x201D)));
        } else if (word == "b") {
            m_state.format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (word == "i") {
            m_state.format.setFontItalic(on);
        } else if (word == "ul") {
            m_state.format.setFontUnderline(on);
        } else if (word == "ulnone") {
            m_state.format.setFontUnderline(false);
        } else if (word == "strike") {
            m_state.format.setFontStrikeOut(on);
        } else if (word == "fs" && hasParam && param > 0 && param <= 3276) {
            m_state.format.setFontPointSize(param / 2.0);
        } else if (word == "cf" && hasParam) {
            // Entry 0 of the table is usually empty: the automatic colour.
            if (param >= 0 && param < m_colours.size() && m_colours.at(param).isValid())
                m_state.format.setForeground(m_colours.at(param));
            else
                m_state.format.clearForeground();
        } else if (word == "plain") {
            // \plain returns to the upright, regular base format, which also drops size and
            // colour.
            m_state.format = m_base;
        } else if (word == "pard") {
            // \pard resets the paragraph to left alignment.
            m_state.alignment = Qt::AlignLeft;
            applyAlignment();
        } else if (word == "qc") {
            m_state.alignment = Qt::AlignHCenter;
            applyAlignment();
        } else if (word == "qr") {
            m_state.alignment = Qt::AlignRight;
            applyAlignment();
        } else if (word == "qj") {
            m_state.alignment = Qt::AlignJustify;
            applyAlignment();
        } else if (word == "ql") {
            m_state.alignment = Qt::AlignLeft;
            applyAlignment();
        }
    }

    // The first colour word of an entry makes the colour valid, starting from black, so "\red255;"
    // alone gives pure red. Each value is clamped to 0 to 255.
    void colourPart(void (QColor::*set)(int), int value)
    {
        if (!m_nextColour.isValid())
            m_nextColour = QColor(0, 0, 0);
        (m_nextColour.*set)(std::clamp(value, 0, 255));
    }

    // The buffer is emptied even in skipped groups, so skipped bytes never reach later text.
    void flushText()
    {
        if (m_bytes.isEmpty())
            return;
        const QString decoded = m_decoder.decode(m_bytes);
        m_bytes.clear();
        if (!m_state.skip)
            m_cursor.insertText(decoded, m_state.format);
    }

    // Buffered bytes go in first, so the inserted order matches the byte order.
    void text(const QString &s)
    {
        flushText();
        if (!m_state.skip)
            m_cursor.insertText(s, m_state.format);
    }

    void paragraph()
    {
        if (m_state.skip)
            return;
        // The new block takes the previous block's format, so the group's alignment is applied to
        // it afterwards.
        m_cursor.insertBlock();
        applyAlignment();
    }

    void applyAlignment()
    {
        if (m_state.skip)
            return;
        // The block format is written only when it differs, so repeated alignment words leave the
        // document alone.
        QTextBlockFormat block = m_cursor.blockFormat();
        if (block.alignment() != m_state.alignment) {
            block.setAlignment(m_state.alignment);
            m_cursor.setBlockFormat(block);
        }
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // This is a reference to the caller's bytes, so the reader must not outlive them.
    const QByteArray &m_rtf;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    QStringDecoder m_decoder;
    QTextCharFormat m_base;
    GroupState m_state;
    QList<GroupState> m_stack;
    QList<QColor> m_colours;
    QColor m_nextColour;
    QByteArray m_bytes;
    int m_pendingSkip = 0;
    int m_ignoredGroups = 0;
    bool m_newGroup = false;
};

} // namespace

namespace RtfText {

bool isRtf(const QByteArray &text)
{
    // The first five bytes are compared in lower case; shorter input never matches.
    return text.left(5).toLower() == "{\\rtf";
}

void load(QTextDocument &document, const QByteArray &rtf)
{
    // The reader lives only for this call.
    Reader(document, rtf).run();
}

QString toPlainText(const QByteArray &rtf)
{
    QTextDocument document;
    load(document, rtf);
    // \line and \~ come out as U+2028 and no-break space, and are turned into '\n' and a plain
    // space here.
    QString text = document.toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

} // namespace RtfText
