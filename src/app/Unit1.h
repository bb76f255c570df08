#pragma once

#include "configdocument.h"
#include "configtreeview.h"
#include "devicecatalogue.h"
#include "imagelist.h"
#include "outputoptioncontrols.h"
#include "outputoptions.h"
#include "smarttagmenu.h"
#include "syntaxmanager.h"
#include "taglist.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class DeviceNameEntry;
class DevicePacks;
class ErrorsPane;
class FindingsSummary;
class FirstPaintQueue;
class FormSettings;
class HandlerWiring;
class OptionAdvice;
class OutputPane;
class UpdateComponents;
class SettingsFilterBox;
class WordsSummary;
class TAboutBox;
class TPropsManager;
class TecSingleInstance;
class TWebUpdate;
class TWebUpdateWizard;
class QAction;
class QMenu;
class QTreeWidgetItem;
class SyntAnalyzer;
class SyntaxMemo;
class TSmartTagManager;
class TSmartTagWnd;

// The main window: the tree pane with the output options and the configuration tree, the editor
// pane with the generated text, the menus, and the handlers that route every user action.
class TForm1 : public QMainWindow, public Ui::TForm1 {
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
    void DevicePacks1Click();
    void CFGSingleInstance1AcceptInstInfo(const QString &text, bool &accept);

    // MCU box (the key is a Qt key code).
    void CPU_ComboBoxEnter() { SelectingMCU = true; }
    void CPU_ComboBoxDropDown() { SelectingMCU = true; }
    void CPU_ComboBoxCloseUp();
    void CPU_ComboBoxKeyDown(int key);
    void CPU_ComboBoxChange();

    void ADD_ButtonClick();
    void New1Click();
    void ImportConfiguration1Click();
    void ImportClipboard1Click();
    void CarryChoices1Click();
    void CompareWith1Click();
    void ExportConfiguration1Click();
    // Edit > Copy All: the whole output text, wherever the focus is.
    void CopyAll1Click();
    void Exit1Click() { close(); }
    void GenerateButtonClick() { m_document.regenerate(); }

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
    void SmartTagPopupClick(QAction *sender) { ChooseOption(SmartTagMenu::optionOf(sender)); }

    // Output option controls.
    void OldStyleRadioClick() { m_optionControls->chooseStyle(OutputStyle::Old); }
    void NewStyleRadioClick() { m_optionControls->chooseStyle(OutputStyle::New); }
    void CStyleRadioClick() { m_optionControls->chooseStyle(OutputStyle::C); }
    void LongLinesRadioClick() { m_optionControls->chooseLongLines(true); }
    void OnePerLineRadioClick() { m_optionControls->chooseLongLines(false); }
    void HeaderCheckBoxClick() { m_optionControls->headersChanged(); }
    void Tessel3_CheckBoxClick() { m_optionControls->tessel3Changed(); }
    void DialectComboBoxChange() { m_optionControls->dialectChanged(); }
    void Verify_CheckBoxClick() { m_document.setVerifyMcu(Verify_CheckBox->isChecked()); }
    void CommentsCheckBoxClick() { m_optionControls->commentsChanged(); }
    void CommentColumnChange() { m_document.setCommentColumn(CommentColumn->value()); }

    const OutputOptions &outputOptions() const { return m_document.options(); }
    ConfigDocument &document() { return m_document; }
    ConfigSession &session() { return m_document.session(); }
    const ImageList &imageList() const { return ImageList1; }
    TreeNode *nodeOf(const QTreeWidgetItem *item) const { return TreeView1->nodeOf(item); }
    QTreeWidgetItem *itemOf(const TreeNode *node) const { return TreeView1->itemOf(node); }

    // Runs `task` from the event loop once the shown window's first expose has painted it: for
    // work the first paint does not need.
    void afterFirstPaint(std::function<void()> task);

    // Runs an action and reports any error it raises in the standard error message box.
    void runReportingErrors(const std::function<void()> &action);

    bool SelectingMCU = false;

    // The MPASM lexer's configuration-name lists the loaded device's names went into.
    TagList *ConfigBits = nullptr;
    TagList *NewConfigBits = nullptr;

    // The components made in code; the form's widgets and actions come from Ui::TForm1, all
    // under their design names.
    SyntaxManager *SyntaxManager1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TSmartTagManager *SmartTagManager1 = nullptr;
    SmartTagMenu *SmartTagPopup = nullptr;
    // The errors panel under the output editor: never shown, it only collects the lines of
    // options without an old-style name. Made on first use (errorsMemo()), null until then, and
    // then holding every such line of the run.
    ErrorsPane *Panel5 = nullptr;
    SyntaxMemo *ErrorsMemo = nullptr;
    SyntaxMemo *errorsMemo();
    TPropsManager *PropsManager1 = nullptr; // main settings
    TPropsManager *PropsManager2 = nullptr; // window settings
    TecSingleInstance *CFGSingleInstance1 = nullptr;
    // The installed packs, read after the first paint; their devices join the MCU box's list.
    DevicePacks *PackManager1 = nullptr;
    // Created on first use (Help > About, Help > Check for Updates), then kept.
    TAboutBox *AboutBox = nullptr;
    TWebUpdate *WebUpdate1 = nullptr;
    TWebUpdateWizard *WebUpdateWizard1 = nullptr;

    static QStringList bannerLines();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createEditorPane();
    void createSmartTags();
    void connectHandlers();

    std::unique_ptr<SyntAnalyzer> m_startUpLexer;
    std::future<StartUpLexers> m_startUpLexers; // compiled while the form is built
    void showGenerated(const GeneratedText &text);
    // Export and Compare With need a loaded device.
    void syncFileActions();
    // The advice on the current choices, in the tree and the status bar.
    void showAdvice();
    void showFinding(const Finding &finding);

    ConfigDocument m_document;
    DeviceCatalogue m_catalogue;
    ImageList ImageList1;
    // Destroyed with the window's members, before the widgets they watch start to go.
    std::unique_ptr<HandlerWiring> m_wiring;
    std::unique_ptr<UpdateComponents> m_updates;
    std::unique_ptr<WordsSummary> m_words;
    std::unique_ptr<OptionAdvice> m_advice;
    FindingsSummary *m_findings = nullptr;
    std::unique_ptr<DeviceNameEntry> m_deviceName;
    std::unique_ptr<OutputPane> m_output;
    std::unique_ptr<SettingsFilterBox> m_settingsFilter;
    std::unique_ptr<OutputOptionControls> m_optionControls;
    std::unique_ptr<FormSettings> m_settings;
    FirstPaintQueue *m_firstPaint = nullptr;
    bool m_shown = false;
};
