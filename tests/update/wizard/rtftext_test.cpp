// The rich-text reader: what a reader sees of texts as word processors write them.
#include "rtftext.h"
#include "updatetext.h"
#include "wuwiz.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

// Defined at global scope next to QString so googletest finds it by argument lookup and failure
// messages show the text in quotes instead of raw bytes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One parameter row: the raw RTF bytes given to the reader and the plain text it must produce.
struct Case {
    const char *name;
    QByteArray rtf;
    QString plain;
};

// Prints only the case name, so a failing row is identified without dumping its RTF bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class RtfPlainText : public ::testing::TestWithParam<Case> {};

TEST_P(RtfPlainText, ShowsTheTextWithoutControlWords)
{
    EXPECT_EQ(RtfText::toPlainText(GetParam().rtf), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfPlainText,
    ::testing::Values(
        Case{"wordpad",
             "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
             "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
             "{\\*\\generator Riched20 5.50.99.2050;}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20 "
             "Version 2.3\\par\r\n\\b Fixed:\\b0  crash on \\cf1 empty\\cf0  files\\par\r\n}",
             "Version 2.3\nFixed: crash on empty files\n"},
        Case{"code page and unicode", "{\\rtf1\\ansi Caf\\'e9 \\u8364? 5 \\uc2\\u8212 xx done}",
             "Café € 5 — done"},
        Case{"escaped characters", "{\\rtf1 a\\{b\\}c\\\\d\\tab e\\line f}", "a{b}c\\d\te\nf"},
        Case{"skipped destinations",
             "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secret}{\\author Me}}"
             "{\\*\\unknowndest hidden}{\\pict\\pngblip 89504e47}visible}",
             "visible"},
        Case{"unbalanced groups", "{\\rtf1 one}}} two{{{ three", "one two three"},
        Case{"truncated control word", "{\\rtf1 text\\", "text"},
        Case{"binary data", "{\\rtf1 a{\\bin4 \\par}b}", "ab"}),
    [](const auto &info) {
        // googletest names may contain only letters, digits and underscores, so "code page and
        // unicode" becomes "code_page_and_unicode". The cast avoids passing a negative char to
        // isalnum.
        std::string n = info.param.name;
        for (char &c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

// Only the opening "{\rtf" is checked, without regard to case: a leading space fails, and so does
// a prefix one character short.
TEST(RtfText, RecognisesRichTextInAnyCase)
{
    EXPECT_TRUE(RtfText::isRtf("{\\RTF1 x}"));
    EXPECT_TRUE(RtfText::isRtf("{\\rtf"));
    EXPECT_FALSE(RtfText::isRtf(" {\\rtf1"));
    EXPECT_FALSE(RtfText::isRtf("{\\rt"));
}

TEST(RtfText, KeepsBoldItalicSizeColourAndAlignment)
{
    QTextDocument document;
    // \fs counts half-points, so \fs32 becomes 16 pt. \pard drops the centring from \qc, and \cf1
    // picks blue, the entry after the empty slot 0 of the colour table.
    RtfText::load(document, "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}"
                            "\\qc\\fs32 Title\\par\\pard plain \\b bold\\b0  "
                            "{\\i italic} \\cf1 blue\\par}");
    const QTextBlock title = document.firstBlock();
    EXPECT_EQ(title.text(), "Title");
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(title.begin().fragment().charFormat().fontPointSize(), 16.0);

    const QTextBlock body = title.next();
    EXPECT_EQ(body.blockFormat().alignment(), Qt::AlignLeft);
    // Each list must hold exactly one fragment, so bold must end at \b0, italic at the closing
    // brace, and blue must start only at \cf1.
    QStringList bold, italic, blue;
    for (auto it = body.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().fontWeight() == QFont::Bold)
            bold << f.text();
        if (f.charFormat().fontItalic())
            italic << f.text();
        if (f.charFormat().foreground().color() == QColor(0, 0, 255))
            blue << f.text();
    }
    EXPECT_EQ(bold, QStringList{"bold"});
    EXPECT_EQ(italic, QStringList{"italic"});
    EXPECT_EQ(blue, QStringList{"blue"});
}

// The wizard shows its texts in its own bold font; rich text is bold only where it says so.
TEST(RtfText, WeightFollowsTheTextNotTheWizardsBoldFont)
{
    TWUWIZ wizard;
    QTextEdit *box = wizard.WhatsNewRichEdit;
    // Precondition: without a bold box font, the check below could not tell inherited weight from
    // the text's own.
    ASSERT_TRUE(box->font().bold());
    showUpdateText(box, "{\\rtf1 regular {\\b bold} again \\b on\\plain  reset}", true);
    QStringList bold, regular;
    const QTextDocument *document = box->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // As the layout draws it: the fragment's font over the box's.
            const QFont shown = f.charFormat().font().resolve(document->defaultFont());
            (shown.bold() ? bold : regular) << f.text();
        }
    }
    // The group end restores regular weight after "bold", \b turns it on for "on", and \plain
    // clears it before " reset". The first space after each control word is only a delimiter.
    EXPECT_EQ(bold, (QStringList{"bold", "on"}));
    EXPECT_EQ(regular, (QStringList{"regular ", " again ", " reset"}));
}

TEST(RtfText, DeepNestingIsReadWithoutExhaustingMemory)
{
    // There are 100000 nested groups on each side. The reader must return the word with every
    // brace consumed.
    const QByteArray rtf = "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}');
    EXPECT_EQ(RtfText::toPlainText(rtf), "deep");
}

} // namespace

int main(int argc, char *argv[])
{
    // Created before any test runs, because the wizard and text widgets need a running
    // QApplication.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
