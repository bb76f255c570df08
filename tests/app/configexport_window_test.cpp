// File > Export Configuration and Edit > Copy All on real devices, offscreen.
#include "Unit1.h"
#include "configexportcommand.h"
#include "dialogwatcher.h"
#include "mainwindowfixture.h"
#include "smarttagmanager.h"
#include "smarttagwnd.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "textfile.h"
#include "treenode.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Lists every chosen node as its parent's text, '=', and the first word of its own text, in the
// order the tree walk visits them. The callback returns true so the walk never stops early. For
// example, a chosen option under "FOSC" whose text begins "HS " gives "FOSC=HS".
QStringList chosen(const Tree &tree)
{
    QStringList out;
    tree.forEach([&](TreeNode *n) {
        if (n->isChosen())
            out.append(n->parent()->text + QLatin1Char('=') +
                       n->text.section(QLatin1Char(' '), 0, 0));
        return true;
    });
    return out;
}

// Each test starts with the window open on the library's 16F877A. The device is only loaded into
// the tree once a test calls loadWithChoices.
class ConfigExportWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE stops SetUp when the helper fails, so no test body runs against
        // a window that never opened.
        ASSERT_NO_FATAL_FAILURE(openWindowOnLibraryDevice(QStringLiteral("16F877A")));
    }
    // Loads 16F877A and chooses "SETTING=OPTION" items by the option's first word.
    void loadWithChoices(const QStringList &choices)
    {
        // Typing the name loads the device. The assertion below checks that this gives exactly one
        // top-level node.
        typeDevice(QStringLiteral("16F877A"));
        ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
        for (const QString &choice : choices) {
            TreeNode *option = nullptr;
            // Only level-3 nodes are matched, with the setting name taken from the parent's text.
            // Returning !option ends the walk at the first match.
            form->session().tree().forEach([&](TreeNode *n) {
                if (n->level() == 3 && n->parent()->text + QLatin1Char('=') +
                                               n->text.section(QLatin1Char(' '), 0, 0) ==
                                           choice)
                    option = n;
                return !option;
            });
            // A choice that names no option fails here and prints the choice.
            ASSERT_NE(option, nullptr) << choice.toStdString();
            form->ChooseOption(option);
        }
        // chosen() walks in tree order, so `choices` must be given in that order. Equality also
        // proves that no other option was chosen along the way.
        ASSERT_EQ(chosen(form->session().tree()), choices);
    }
};

// name becomes the test's name, oldStyle picks the old-style radio over the new-style one, tessel3
// sets the checkbox, and suffix is the extension the saved file must get.
struct ExportCase {
    const char *name;
    bool oldStyle;
    bool tessel3;
    const char *suffix;
};

// Runs the round trip once for each entry of exportCases.
class ConfigExportRoundTrip : public ConfigExportWindowTest,
                              public ::testing::WithParamInterface<ExportCase> {};

// The file the save dialog writes carries the extension of the text's language and holds exactly
// the editor's text; imported into a fresh document it gives back the same choices.
TEST_P(ConfigExportRoundTrip, ExportedFileImportsBackToTheSameChoices)
{
    const ExportCase &c = GetParam();
    const QStringList choices{"FOSC=HS", "WDTE=OFF", "LVP=OFF", "CP=ON"};
    loadWithChoices(choices);
    // In the cases, the checkbox on yields a .bas file and off an .asm one, whichever style is
    // picked.
    form->Tessel3_CheckBox->setChecked(c.tessel3);
    (c.oldStyle ? form->OldStyleRadio : form->NewStyleRadio)->setChecked(true);
    ASSERT_TRUE(form->ExportConfiguration1->isEnabled());

    DialogWatcher watcher(data.path() + QStringLiteral("/exported"));
    form->ExportConfiguration1->trigger();
    EXPECT_TRUE(watcher.boxes.isEmpty()) << watcher.boxes.join('\n').toStdString();
    EXPECT_TRUE(watcher.nameFilters.join(' ').contains(QLatin1String("*.asm *.inc")));
    EXPECT_TRUE(watcher.nameFilters.join(' ').contains(QLatin1String("*.bas")));
    EXPECT_TRUE(watcher.nameFilters.join(' ').contains(QLatin1String("*.txt")));
    // The filter preselected in the save dialog is the one for the text's language.
    EXPECT_TRUE(watcher.selectedFilter.contains(QLatin1String("*.") + QLatin1String(c.suffix)));

    QFile file(data.path() + QStringLiteral("/exported.") + QLatin1String(c.suffix));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();
    // The file holds exactly the editor's text plus one final newline, read back through the same
    // decoder Import uses.
    EXPECT_EQ(TextFile::decode(bytes), form->SyntaxMemo1->toPlainText() + QLatin1Char('\n'));

    // The text spells out every setting, those left open with the chip's default.
    ConfigDocument fresh(data.path());
    // A separate document rooted at the test data imports the bytes, so the window's own state
    // plays no part in the result.
    const ConfigImport imported = fresh.importFile(bytes);
    EXPECT_EQ(imported.device, QStringLiteral("16F877A"));
    EXPECT_TRUE(imported.match.unmatched.isEmpty());
    // All nine settings come back chosen in tree order. The five not picked above (PWRTE, BOREN,
    // CPD, WRT, DEBUG) come back with the values the text spelled out for them.
    EXPECT_EQ(chosen(fresh.session().tree()),
              (QStringList{"FOSC=HS", "WDTE=OFF", "PWRTE=OFF", "BOREN=ON", "LVP=OFF", "CPD=OFF",
                           "WRT=OFF", "DEBUG=OFF", "CP=ON"}));
}

// Basic is exported both new and old style; assembler only new style.
const ExportCase exportCases[] = {
    {"NewStyleBasic", false, true, "bas"},
    {"NewStyleAssembler", false, false, "asm"},
    {"OldStyleBasic", true, true, "bas"},
};

// The lambda turns each case's name into the test name's suffix, e.g.
// Styles/ConfigExportRoundTrip.NewStyleBasic/….
INSTANTIATE_TEST_SUITE_P(Styles, ConfigExportRoundTrip, ::testing::ValuesIn(exportCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The C style from its radio: #pragma config lines painted by the C lexer, whose configuration
// names carry smart tags; Export proposes a C file, and Import reads it back to the same choices.
TEST_F(ConfigExportWindowTest, CStyleIsPaintedExportedAsCAndImportedBack)
{
    loadWithChoices({"FOSC=HS", "WDTE=OFF", "LVP=OFF", "CP=ON"});
    ASSERT_TRUE(form->CStyleRadio->isEnabled());
    // A real mouse click at (4,7), on the radio itself, so the style change runs through the
    // widget's own signal.
    QTest::mouseClick(form->CStyleRadio, Qt::LeftButton, {}, QPoint(4, 7));
    ASSERT_TRUE(form->CStyleRadio->isChecked());
    SyntaxMemo *memo = form->SyntaxMemo1;
    const QString text = memo->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("#pragma config FOSC = HS"))) << text.toStdString();
    // No line after the first starts with CONFIG, so none of the Basic or assembler text is left
    // over.
    EXPECT_FALSE(text.contains(QLatin1String("\nCONFIG"))) << text.toStdString();
    EXPECT_EQ(memo->lexer(), form->SyntaxManager1->FindAnalyzer(ConfigDocument::CLexerName));

    const BackgroundAnalysis &background = memo->syntaxPainter()->analysis();
    // Colours are read only after the background analysis is complete and its results belong to
    // this text.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return background.analysis().isComplete() && background.resultsCurrent(); }));
    // Finds the format range in the offset's block that covers the offset. It returns an invalid
    // QColor when no range covers it.
    const auto foregroundAt = [memo](int offset) {
        const QTextBlock block = memo->document()->findBlock(offset);
        for (const QTextLayout::FormatRange &r : memo->syntaxPainter()->blockFormats(block))
            if (block.position() + r.start <= offset &&
                offset < block.position() + r.start + r.length)
                return r.format.foreground().color();
        return QColor();
    };
    const int pragma = int(text.indexOf(QLatin1String("#pragma config FOSC")));
    const int fosc = pragma + int(QStringLiteral("#pragma config ").size());
    EXPECT_EQ(foregroundAt(pragma), QColor(0, 128, 128)) << "a preprocessor line";
    EXPECT_EQ(foregroundAt(fosc), QColor(255, 0, 255)) << "a configuration name";
    // In "FOSC = HS", fosc + 7 lands on the H of HS, the value, which must not take the name's
    // colour.
    EXPECT_NE(foregroundAt(fosc + 7), QColor(255, 0, 255)) << "its value";

    // Resting on the name asks for a hint, which tags it.
    QString hint;
    // The hint text itself is not checked. The call matters only for the smart tag it leaves
    // behind.
    form->GetTokenHint(memo, background.analysis().TokenAtPos(fosc), hint);
    ASSERT_EQ(form->SmartTagManager1->tags().size(), 1u);
    EXPECT_EQ(form->SmartTagManager1->tags()[0]->HighlightStart, fosc);
    // One tag spans the four characters of "FOSC", starting where the name does.
    EXPECT_EQ(form->SmartTagManager1->tags()[0]->HighlightLength, 4);

    // As above, the dialog is answered without an extension, and the C file appears with ".c"
    // appended.
    const QString saved = data.path() + QStringLiteral("/16F877A");
    {
        DialogWatcher watcher(saved);
        form->ExportConfiguration1->trigger();
        EXPECT_TRUE(watcher.boxes.isEmpty()) << watcher.boxes.join('\n').toStdString();
        // The proposed name is the device name plus the C extension.
        EXPECT_EQ(watcher.proposedNames, QStringList{QStringLiteral("16F877A.c")});
        EXPECT_EQ(watcher.selectedFilter, QStringLiteral("C source (*.c *.h)"));
    }
    QFile file(saved + QStringLiteral(".c"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(TextFile::decode(file.readAll()), text + QLatin1Char('\n'));

    // File > New empties the tree, so every choice after the import comes from the file.
    form->New1->trigger();
    ASSERT_TRUE(form->session().tree().isEmpty());
    DialogWatcher watcher(file.fileName());
    form->ImportConfiguration1->trigger();
    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_TRUE(watcher.boxes[0].startsWith(QLatin1String("Import Configuration|Took ")))
        << watcher.boxes[0].toStdString();
    EXPECT_FALSE(watcher.boxes[0].contains(QLatin1String("Not taken")))
        << watcher.boxes[0].toStdString();
    EXPECT_TRUE(watcher.nameFilters.contains(QStringLiteral("C source (*.c *.h)")));
    EXPECT_EQ(chosen(form->session().tree()),
              (QStringList{"FOSC=HS", "WDTE=OFF", "PWRTE=OFF", "BOREN=ON", "LVP=OFF", "CPD=OFF",
                           "WRT=OFF", "DEBUG=OFF", "CP=ON"}));
    // Loading the device through Import keeps the C radio checked, so the regenerated text matches
    // the exported text exactly.
    EXPECT_TRUE(form->CStyleRadio->isChecked()) << "the C style stays across the load";
    EXPECT_EQ(form->SyntaxMemo1->toPlainText(), text);
}

// Export needs generated text: not while the banner shows or after File > New; Copy All follows
// whether the editor holds any text at all. A file that cannot be written is reported in the
// standard error box.
TEST_F(ConfigExportWindowTest, EnabledWithTextAndWriteErrorsReported)
{
    // At start only the banner is shown: there is nothing to export, yet the editor holds text, so
    // Copy All is on.
    EXPECT_FALSE(form->ExportConfiguration1->isEnabled());
    EXPECT_TRUE(form->CopyAll1->isEnabled());

    // Loading with nothing chosen still generates text, which enables Export.
    loadWithChoices({});
    EXPECT_TRUE(form->ExportConfiguration1->isEnabled());
    // The folders in this path do not exist, so the file cannot be created.
    const QString missing = data.path() + QStringLiteral("/no/such/folder/x.asm");
    {
        DialogWatcher watcher;
        // runReportingErrors turns the command's failure into the window's error box, captured by
        // the watcher.
        form->runReportingErrors([&] { ConfigExportCommand(*form).exportTo(missing); });
        ASSERT_EQ(watcher.boxes.size(), 1);
        EXPECT_TRUE(watcher.boxes[0].startsWith(
            QStringLiteral("Orvex|Cannot create file \"%1\". ").arg(missing)))
            << watcher.boxes[0].toStdString();
    }
    // A failed export leaves no file behind.
    EXPECT_FALSE(QFile::exists(missing));

    // Copy All is triggered with the editor focused. The clipboard must then hold the editor's
    // whole text.
    form->SyntaxMemo1->setFocus();
    form->CopyAll1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), form->SyntaxMemo1->toPlainText());

    // After New the editor holds no text, so both actions are disabled.
    form->New1->trigger();
    EXPECT_FALSE(form->ExportConfiguration1->isEnabled());
    EXPECT_FALSE(form->CopyAll1->isEnabled());
}

// The file dialogs start in the folder last used for Import or Export, before any in the user's
// documents folder: never in the working folder, which holds the device library.
TEST_F(ConfigExportWindowTest, DialogsStartInTheFolderLastUsed)
{
    loadWithChoices({});
    const QString documents = data.path() + QStringLiteral("/My Documents");
    const QString saved = data.path() + QStringLiteral("/saved");
    const QString imported = data.path() + QStringLiteral("/imported");
    for (const QString &folder : {documents, saved, imported})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The documents folder is named through an XDG user-dirs file written into the test data.
    data.writeFile(QStringLiteral("config/user-dirs.dirs"),
                   "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    // Answers the dialog with `file` and returns the first folder the dialog was opened in.
    const auto dialogFolder = [this](QAction *action, const QString &file) {
        DialogWatcher watcher(file);
        action->trigger();
        return watcher.directories.value(0).toStdString();
    };

    // With nothing used yet, the first export starts in the documents folder, and the file is
    // saved in `saved`.
    EXPECT_EQ(dialogFolder(form->ExportConfiguration1, saved + QStringLiteral("/a.asm")),
              documents.toStdString());
    // The next export starts where the last one saved.
    EXPECT_EQ(dialogFolder(form->ExportConfiguration1, saved + QStringLiteral("/b.asm")),
              saved.toStdString());
    ASSERT_TRUE(QFile::exists(saved + QStringLiteral("/b.asm")));
    // Import needs an existing file, so a.asm is copied into the folder Import will read from.
    ASSERT_TRUE(QFile::copy(saved + QStringLiteral("/a.asm"), imported + QStringLiteral("/a.asm")));
    // Import starts in the folder of the last export: Import and Export share one remembered
    // folder.
    EXPECT_EQ(dialogFolder(form->ImportConfiguration1, imported + QStringLiteral("/a.asm")),
              saved.toStdString());
    // After the import, Export starts in the folder Import read from.
    EXPECT_EQ(dialogFolder(form->ExportConfiguration1, saved + QStringLiteral("/c.asm")),
              imported.toStdString());
    EXPECT_TRUE(QFile::exists(saved + QStringLiteral("/c.asm")));
}

// Text the code page can hold goes out in it, one byte a character; other text in UTF-8 behind a
// byte-order mark. Both read back as written.
TEST(ConfigExportEncoding, CodePageWhenItFitsElseUtf8)
{
    // Each of µ, the en dash and é has a single code-page byte. The empty second line plus the
    // final newline gives the trailing "\n\n".
    const QStringList latin{QStringLiteral("; 10 \u00B5s \u2013 caf\u00E9"), QString()};
    const QByteArray codePage = ConfigExportCommand::encode(latin);
    EXPECT_EQ(codePage, QByteArray("; 10 \xB5s \x96 caf\xE9\n\n"));
    EXPECT_EQ(TextFile::decode(codePage), latin.join('\n') + '\n');

    // The arrow has no code-page byte, so the whole text goes out as UTF-8 behind the three-byte
    // mark EF BB BF.
    const QStringList wide{QStringLiteral("; 2 \u2192 3")};
    const QByteArray utf8 = ConfigExportCommand::encode(wide);
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(TextFile::decode(utf8), wide.join('\n') + '\n');
}

} // namespace

// The QApplication has to exist before any test builds a widget or reads the clipboard.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
