#pragma once

#include "configdocument.h"
#include "configtreeview.h"
#include "devicecatalogue.h"
#include "imagelist.h"
#include "outputoptions.h"
#include "smarttagmenu.h"
#include "taglist.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class McuComboBox;
class TAboutBox;
class TPropsManager;
class TecSingleInstance;
class TWebUpdate;
class TWebUpdateWizard;
class WindowPrompts;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class QTreeWidgetItem;
class SyntAnalyzer;
class SyntaxManager;
class SyntaxMemo;
class TSmartTagManager;
class TSmartTagWnd;

// The main window: the tree pane with the output options and the configuration tree, the editor
// pane with the generated text, the menus, and the handlers that route every user action.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up and shutdown, in the order main() and the window events run them.
    void FormCreate();
    void FormShow();
    void FormClose();
    void About1Click();
    void CheckforUpdates1Click();
    void CFGSingleInstance1AcceptInstInfo(const QString &text, bool &accept);

    // MCU box (the key is a Qt key code).
    void CPU_ComboBoxEnter();
    void CPU_ComboBoxDropDown();
    void CPU_ComboBoxCloseUp();
    void CPU_ComboBoxKeyDown(int key);
    void CPU_ComboBoxChange();

    void ADD_ButtonClick();
    void New1Click();
    void ImportConfiguration1Click();
    void ImportClipboard1Click();
    void Exit1Click();
    void GenerateButtonClick();

    // Configuration tree.
    void ChooseOption(TreeNode *node);
    // Gives exactly these options the chosen mark (an imported configuration) and regenerates.
    void chooseOnly(const QList<TreeNode *> &options);
    void UseThisOption1Click();
    void Unselect1Click();
    void PopupMenu1Popup();
    void TreeView1MouseDown(const QPoint &position);
    void Level1ButtonClick() { TreeView1->expandToLevel(1); }
    void Level2ButtonClick() { TreeView1->expandToLevel(2); }
    void Level3ButtonClick() { TreeView1->expandToLevel(3); }
    void Level4ButtonClick() { TreeView1->expandToLevel(4); }

    // Token hints and smart tags of the editor pane.
    void GetTokenHint(SyntaxMemo *sender, int tokenIndex, QString &hintText);
    void SmartTagManager1SmartTagClick(TSmartTagManager *sender, TSmartTagWnd *smartTag,
                                       Qt::MouseButton button);
    void SmartTagPopupClick(QAction *sender);

    // Output option controls.
    void OldStyleRadioClick();
    void NewStyleRadioClick();
    void LongLinesRadioClick();
    void OnePerLineRadioClick();
    void HeaderCheckBoxClick();
    void Tessel3_CheckBoxClick();
    void Verify_CheckBoxClick();
    void CommentsCheckBoxClick();
    void CommentColumnChange();

    const OutputOptions &outputOptions() const { return m_document.options(); }
    ConfigDocument &document() { return m_document; }
    ConfigSession &session() { return m_document.session(); }
    const ImageList &imageList() const { return ImageList1; }
    TreeNode *nodeOf(const QTreeWidgetItem *item) const { return TreeView1->nodeOf(item); }
    QTreeWidgetItem *itemOf(const TreeNode *node) const { return TreeView1->itemOf(node); }

    // Runs an action and reports any error it raises in the standard error message box.
    void runReportingErrors(const std::function<void()> &action);

    bool SelectingMCU = false;

    // The MPASM lexer's configuration-name lists the loaded device's names went into.
    TagList *ConfigBits = nullptr;
    TagList *NewConfigBits = nullptr;

    // Components, under their design names.
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel5 = nullptr;
    QWidget *Panel7 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    McuComboBox *CPU_ComboBox = nullptr;
    QRadioButton *OldStyleRadio = nullptr;
    QRadioButton *NewStyleRadio = nullptr;
    QRadioButton *LongLinesRadio = nullptr;
    QRadioButton *OnePerLineRadio = nullptr;
    QCheckBox *HeaderCheckBox = nullptr;
    QCheckBox *Tessel3_CheckBox = nullptr;
    QCheckBox *Verify_CheckBox = nullptr;
    QCheckBox *CommentsCheckBox = nullptr;
    QCheckBox *Multiple_CheckBox = nullptr;
    QSpinBox *CommentColumn = nullptr;
    QPushButton *ADD_Button = nullptr;
    QToolButton *Level1Button = nullptr;
    QToolButton *Level2Button = nullptr;
    QToolButton *Level3Button = nullptr;
    QToolButton *Level4Button = nullptr;
    ConfigTreeView *TreeView1 = nullptr;
    SyntaxMemo *SyntaxMemo1 = nullptr;
    SyntaxMemo *ErrorsMemo = nullptr;
    SyntaxManager *SyntaxManager1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TSmartTagManager *SmartTagManager1 = nullptr;
    SmartTagMenu *SmartTagPopup = nullptr;
    QAction *Select1 = nullptr;
    QAction *Unselect1 = nullptr;
    QAction *New1 = nullptr;
    QAction *ImportConfiguration1 = nullptr;
    QAction *ImportClipboard1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Undo1 = nullptr;
    QAction *Cut1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    TPropsManager *PropsManager1 = nullptr; // main settings
    TPropsManager *PropsManager2 = nullptr; // window settings
    TecSingleInstance *CFGSingleInstance1 = nullptr;
    // Created on first use (Help > About, Help > Check for Updates), then kept.
    TAboutBox *AboutBox = nullptr;
    TWebUpdate *WebUpdate1 = nullptr;
    TWebUpdateWizard *WebUpdateWizard1 = nullptr;

    static QStringList bannerLines();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createOptionsArea();
    void createExpandBar();
    void createTree();
    void createEditorPane();
    void createSmartTags();
    void createMenus();
    void createUpdateComponents();
    void connectHandlers();


    SyntaxMemo *focusedEditor() const;
    void editorFocusChanged(QWidget *previous, QWidget *now);
    void updateEditActions();

    std::unique_ptr<SyntAnalyzer> m_startUpLexer;
    std::unique_ptr<WindowPrompts> m_updatePrompts;
    void showGenerated(const GeneratedText &text);
    // The configuration words the current choices give, in the status bar and as the tooltips
    // of the register nodes.
    void showWords();
    void syncCommentControls();

    ConfigDocument m_document;
    DeviceCatalogue m_catalogue;
    ImageList ImageList1;
    QLabel *m_wordsLabel = nullptr;
    QPointer<SyntaxMemo> m_focusedEditor;
    bool m_shown = false;
    bool m_listClosing = false;
};
