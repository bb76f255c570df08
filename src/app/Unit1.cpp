#include "Unit1.h"

#include "About.h"
#include "billboard.h"
#include "captionfit.h"
#include "carrychoicescommand.h"
#include "configexportcommand.h"
#include "configimportcommand.h"
#include "devicenameentry.h"
#include "devicepacks.h"
#include "devicepacksdialog.h"
#include "editmenurouter.h"
#include "errorbox.h"
#include "installedfamily.h"
#include "mcuboxinput.h"
#include "mcucombobox.h"
#include "orvexerror.h"
#include "outerbounds.h"
#include "outputpane.h"
#include "propsmanager.h"
#include "registrystore.h"
#include "settingsfilterbox.h"
#include "singleinstance.h"
#include "smarttagmanager.h"
#include "startuptrace.h"
#include "syntanalyzer.h"
#include "syntaxmemo.h"
#include "tokenhints.h"
#include "webupdate.h"
#include "webupdatewizard.h"
#include "windowprompts.h"
#include "wordssummary.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace {

constexpr int TreePaneWidth = 290;

template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

QStringList TForm1::bannerLines()
{
    return {
        QStringLiteral(";"),
        QStringLiteral(";"),
        QStringLiteral("; Orvex"),
        QStringLiteral("; Cofiguration Generator for Tessel"),
        QStringLiteral("; Provided by Tarnwell"),
        QStringLiteral("; https://www.tarnwell.example/orvex"),
        QString(),
        QStringLiteral("; <<< Select an MCU to begin <<<"),
    };
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), ImageList1(devicePixelRatioF())
{
    StartupTrace::mark("  image list");
    // The first widget that reports to assistive technology connects Qt to the session bus, and
    // without one libdbus forks to launch it. A fork while the lexer worker holds an allocator
    // lock can leave the child stuck before it execs, with this window waiting for it for good
    // (seen with the sanitizers' allocator); so the bus is asked for before the worker starts.
    // Nothing is added: the form's first widgets would ask for it a moment later.
    QAccessible::isActive();
    m_startUpLexers = makeStartUpLexersInBackground();
    setupUi(this);
    StartupTrace::mark("  form");

    // The line edit draws the box's text field; it gets the box's colours explicitly.
    CPU_ComboBox->lineEdit()->setPalette(CPU_ComboBox->palette());
    new CaptionFit(Panel2);
    CPU_ComboBox->addItem(QString());
    CPU_ComboBox->setEditText(m_catalogue.text);
    CommentColumn->setMaximum(ConfigDocument::MaxCommentColumn);
    TreeView1->setSession(&session(), &ImageList1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    PopupMenu1->addAction(Select1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Unselect1);

    createEditorPane();
    StartupTrace::mark("  editor pane");
    connectHandlers();

    // The device library is read from the working directory as it is at each load.
    m_document.setLexerLibrary(SyntaxManager1);
    connect(&m_document, &ConfigDocument::generated, this, &TForm1::showGenerated);
    m_words = std::make_unique<WordsSummary>(statusBar(), TreeView1);
    m_deviceName = std::make_unique<DeviceNameEntry>(CPU_ComboBox, &m_document, statusBar());
    m_output = std::make_unique<OutputPane>(SyntaxMemo1);
    connect(&m_document, &ConfigDocument::styleAvailabilityChanged, this,
            [this](const StyleAvailability &style) {
                (style.newChecked ? NewStyleRadio : OldStyleRadio)->setChecked(true);
                NewStyleRadio->setEnabled(style.newEnabled);
                OldStyleRadio->setEnabled(style.oldEnabled);
            });

    // The design client area; the menu bar and the status bar lie outside it.
    resize(1052, 678 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    Splitter1->setSizes({TreePaneWidth, 1052 - TreePaneWidth - Splitter1->handleWidth()});

    PropsManager1 = named(new TPropsManager(this), "PropsManager1");
    PropsManager1->Template = this;
    PropsManager1->IniSection = QStringLiteral("Software\\Tarnwell\\Orvex");
    PropsManager1->Properties = {
        QStringLiteral("Panel1.Width"),           QStringLiteral("Splitter1.left"),
        QStringLiteral("Tessel3_CheckBox.Checked"), QStringLiteral("CommentsCheckBox.Checked"),
        QStringLiteral("CommentColumn.Value"),    QStringLiteral("HeaderCheckBox.Checked"),
        QStringLiteral("Verify_CheckBox.Checked"), QStringLiteral("WindowState"),
        QStringLiteral("CPU_ComboBox.Text"),
    };
    PropsManager2 = named(new TPropsManager(this), "PropsManager2");
    PropsManager2->Template = this;
    PropsManager2->IniSection = QStringLiteral("Software\\Tarnwell\\Orvex\\Window");
    PropsManager2->Properties = {QStringLiteral("top"), QStringLiteral("left"),
                                 QStringLiteral("height"), QStringLiteral("width"), QString()};
    PackManager1 = named(new DevicePacks(this), "PackManager1");
    connect(PackManager1, &DevicePacks::statusChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
    connect(PackManager1, &DevicePacks::packsChanged, this, [this] {
        m_document.setPackFolders(PackManager1->loader().dataFolders());
        PackManager1->fillMcuBox(CPU_ComboBox, m_catalogue.entries);
        StartupTrace::mark("device packs");
    });
    CFGSingleInstance1 = named(new TecSingleInstance(this), "CFGSingleInstance1");
    CFGSingleInstance1->AcceptInstInfo = [this](const QString &text, bool &accept) {
        CFGSingleInstance1AcceptInstInfo(text, accept);
    };
    StartupTrace::mark("  settings components");
}

TForm1::~TForm1()
{
    // ~QWidget closes the window and hides the children, which moves the focus and closes the MCU
    // box's list; by then this is no longer a TForm1 to call back into.
    disconnect(qApp, nullptr, this, nullptr);
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

void TForm1::createEditorPane()
{
    StartUpLexers lexers = m_startUpLexers.get();
    SyntaxManager1 = named(lexers.library.release(), "SyntaxManager1");
    SyntaxManager1->setParent(this);
    m_startUpLexer = std::move(lexers.startUp);
    SyntaxMemo1->setLexerLibrary(SyntaxManager1);
    SyntaxMemo1->setLexer(m_startUpLexer.get());
    SyntaxMemo1->setLines(bannerLines());
    createSmartTags();
}

SyntaxMemo *TForm1::errorsMemo()
{
    if (!Panel5)
        createErrorsPane();
    return ErrorsMemo;
}

// Made on first use: nothing shows the panel, yet making it at start cost a second editor, a style
// sheet and a bold font for its button.
void TForm1::createErrorsPane()
{
    Panel5 = named(new QWidget(Splitter2), "Panel5");
    Panel5->setVisible(false);
    ErrorsPaneLayout = new QVBoxLayout(Panel5);
    ErrorsPaneLayout->setSpacing(0);
    ErrorsPaneLayout->setObjectName(QStringLiteral("ErrorsPaneLayout"));
    ErrorsPaneLayout->setContentsMargins(0, 0, 0, 0);

    Panel6 = named(new QWidget(Panel5), "Panel6");
    Panel6->setFixedHeight(17);
    ErrorsBarLayout = new QHBoxLayout(Panel6);
    ErrorsBarLayout->setObjectName(QStringLiteral("ErrorsBarLayout"));
    ErrorsBarLayout->setContentsMargins(4, 0, 0, 0);
    Label3 = named(new QLabel(QStringLiteral("ERRORS"), Panel6), "Label3");
    ErrorsBarLayout->addWidget(Label3);
    ErrorsBarFill = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ErrorsBarLayout->addItem(ErrorsBarFill);
    ErrorsCloseButton = named(new QPushButton(QStringLiteral("X"), Panel6), "ErrorsCloseButton");
    ErrorsCloseButton->setFixedSize(21, 17);
    ErrorsCloseButton->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ErrorsBarLayout->addWidget(ErrorsCloseButton);
    ErrorsBarLayout->setStretch(1, 1);
    ErrorsPaneLayout->addWidget(Panel6);

    ErrorsMemo = named(new SyntaxMemo(Panel5), "ErrorsMemo");
    ErrorsMemo->setLexerLibrary(SyntaxManager1);
    ErrorsMemo->setLexer(m_startUpLexer.get());
    // Every line the run has collected so far, the panel's title first.
    ErrorsMemo->setLines(m_document.errorLines());
    ErrorsPaneLayout->addWidget(ErrorsMemo);
    ErrorsPaneLayout->setStretch(1, 1);
    Splitter2->addWidget(Panel5);
    Splitter2->setSizes({557, 121});
    if (m_editMenu)
        m_editMenu->setErrors(ErrorsMemo);
}

void TForm1::createSmartTags()
{
    SmartTagPopup = named(new SmartTagMenu(ImageList1, this), "SmartTagPopup");
    SmartTagManager1 = named(new TSmartTagManager(this), "SmartTagManager1");
    SmartTagPopup->attachTo(SmartTagManager1, SyntaxMemo1);
    SmartTagManager1->OnSmartTagClick = [this](TSmartTagManager *sender, TSmartTagWnd *tag,
                                               Qt::MouseButton button) {
        SmartTagManager1SmartTagClick(sender, tag, button);
    };
    SyntaxMemo1->tokenHints()->OnGetTokenHint = [this](SyntaxMemo *sender, int tokenIndex,
                                                       QString &hintText) {
        GetTokenHint(sender, tokenIndex, hintText);
    };
    connect(SmartTagPopup, &SmartTagMenu::entryTriggered, this, &TForm1::SmartTagPopupClick);
}

void TForm1::connectHandlers()
{
    connect(CPU_ComboBox, &McuComboBox::dropDown, this, &TForm1::CPU_ComboBoxDropDown);
    connect(CPU_ComboBox, &McuComboBox::closeUp, this, &TForm1::CPU_ComboBoxCloseUp);
    m_mcuBoxInput = std::make_unique<McuBoxInput>(CPU_ComboBox);
    connect(m_mcuBoxInput.get(), &McuBoxInput::entered, this, &TForm1::CPU_ComboBoxEnter);
    connect(m_mcuBoxInput.get(), &McuBoxInput::keyPressed, this, &TForm1::CPU_ComboBoxKeyDown);
    connect(m_mcuBoxInput.get(), &McuBoxInput::picked, this, &TForm1::CPU_ComboBoxChange);
    TreeView1->viewport()->installEventFilter(this);
    connect(CPU_ComboBox->lineEdit(), &QLineEdit::textEdited, this, [this] { SelectingMCU = true; });
    // The header lines name what the box shows when they are generated.
    m_document.setMcuName(CPU_ComboBox->currentText());
    connect(CPU_ComboBox->lineEdit(), &QLineEdit::textChanged, &m_document,
            &ConfigDocument::setMcuName);
    connect(ADD_Button, &QPushButton::clicked, this, &TForm1::ADD_ButtonClick);

    // A radio's click handler runs when it becomes checked, by the user or by the program.
    const auto onChecked = [this](QRadioButton *radio, void (TForm1::*handler)()) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    onChecked(OldStyleRadio, &TForm1::OldStyleRadioClick);
    onChecked(NewStyleRadio, &TForm1::NewStyleRadioClick);
    onChecked(LongLinesRadio, &TForm1::LongLinesRadioClick);
    onChecked(OnePerLineRadio, &TForm1::OnePerLineRadioClick);
    connect(HeaderCheckBox, &QCheckBox::toggled, this, &TForm1::HeaderCheckBoxClick);
    connect(Tessel3_CheckBox, &QCheckBox::toggled, this, &TForm1::Tessel3_CheckBoxClick);
    connect(Verify_CheckBox, &QCheckBox::toggled, this, &TForm1::Verify_CheckBoxClick);
    connect(CommentsCheckBox, &QCheckBox::toggled, this, &TForm1::CommentsCheckBoxClick);
    connect(CommentColumn, &QSpinBox::valueChanged, this, &TForm1::CommentColumnChange);

    connect(Level1Button, &QToolButton::clicked, this, &TForm1::Level1ButtonClick);
    connect(Level2Button, &QToolButton::clicked, this, &TForm1::Level2ButtonClick);
    connect(Level3Button, &QToolButton::clicked, this, &TForm1::Level3ButtonClick);
    connect(Level4Button, &QToolButton::clicked, this, &TForm1::Level4ButtonClick);

    connect(TreeView1, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos));
    });
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(Select1, &QAction::triggered, this, &TForm1::UseThisOption1Click);
    connect(Unselect1, &QAction::triggered, this, &TForm1::Unselect1Click);
    connect(TreeView1, &ConfigTreeView::chooseRequested, this, &TForm1::UseThisOption1Click);
    connect(TreeView1, &ConfigTreeView::unselectRequested, this, &TForm1::Unselect1Click);

    connect(New1, &QAction::triggered, this, &TForm1::New1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(ImportConfiguration1, &QAction::triggered, this, &TForm1::ImportConfiguration1Click);
    connect(ImportClipboard1, &QAction::triggered, this, &TForm1::ImportClipboard1Click);
    connect(CarryChoices1, &QAction::triggered, this, &TForm1::CarryChoices1Click);
    connect(ExportConfiguration1, &QAction::triggered, this, &TForm1::ExportConfiguration1Click);
    connect(&m_document, &ConfigDocument::generated, this, &TForm1::syncExportAction);
    connect(CheckforUpdates1, &QAction::triggered, this, &TForm1::CheckforUpdates1Click);
    connect(DevicePacks1, &QAction::triggered, this, &TForm1::DevicePacks1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    m_editMenu = std::make_unique<EditMenuRouter>(
        Edit1, EditMenuRouter::Actions{Undo1, Cut1, Copy1, Paste1}, SyntaxMemo1);
    connect(CopyAll1, &QAction::triggered, this, &TForm1::CopyAll1Click);
    CopyAll1->setEnabled(!SyntaxMemo1->document()->isEmpty());
    connect(SyntaxMemo1, &QPlainTextEdit::textChanged, this,
            [this] { CopyAll1->setEnabled(!SyntaxMemo1->document()->isEmpty()); });
    m_settingsFilter = std::make_unique<SettingsFilterBox>(FilterEdit, TreeView1);
}

// --- start-up and shutdown -------------------------------------------------------------------

void TForm1::runReportingErrors(const std::function<void()> &action)
{
    try {
        action();
    } catch (const OrvexError &e) {
        ErrorBox::show(this, e.message());
    } catch (const std::exception &e) {
        ErrorBox::show(this, QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::FormCreate()
{
    runReportingErrors([this] {
        LoadDeviceCatalogue(m_catalogue);
        CPU_ComboBox->clear();
        CPU_ComboBox->addItems(m_catalogue.entries);
        CPU_ComboBox->setEditText(m_catalogue.text);
    });
}

void TForm1::FormShow()
{
    // One read of the store for both keys. Window bounds first, so that a restored maximised
    // state keeps them as the normal bounds.
    const RegistryData stored = RegistryStore().load();
    const bool windowKey = PropsManager2->LoadProps(stored);
    const bool mainKey = PropsManager1->LoadProps(stored);
    OuterBounds::fitToScreen(this);
    if (!windowKey || !mainKey)
        createSettingsKeysWhenPainted();
    // Even a cache check of the packs would hold back the first paint.
    afterFirstPaint([this] { PackManager1->start(); });
    ConfigBits = nullptr;
    SelectingMCU = false;
    // The box has the focus when the window opens; what the user types first replaces the
    // restored name instead of being added to it.
    CPU_ComboBox->lineEdit()->selectAll();
    TecSingleInstance::trace(QStringLiteral("main window shown"));
    StartupTrace::mark("FormShow");
}

void TForm1::afterFirstPaint(std::function<void()> task)
{
    QWindow *window = windowHandle();
    if (!window) {
        QTimer::singleShot(0, this, std::move(task));
        return;
    }
    if (m_afterFirstPaint.empty())
        window->installEventFilter(this);
    m_afterFirstPaint.push_back(std::move(task));
}

// A first start makes the two keys in one write once the window is up: syncing the settings file
// to the disk can take longer than the whole window takes to appear.
void TForm1::createSettingsKeysWhenPainted()
{
    afterFirstPaint([this] {
        TPropsManager::CreateKeys({PropsManager2->IniSection, PropsManager1->IniSection});
    });
}

void TForm1::FormClose()
{
    if (isMinimized()) {
        // A window manager applies showNormal later; the bounds saved below must be the normal ones.
        const QRect normal = normalGeometry();
        showNormal();
        if (normal.isValid())
            setGeometry(normal);
    }
    PropsManager1->SaveProps();
    // A maximised window keeps the bounds of its last close in the normal state.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        PropsManager2->SaveProps();
}

void TForm1::createUpdateComponents()
{
    if (WebUpdate1)
        return;
    m_updatePrompts = std::make_unique<WindowPrompts>();
    WebUpdate1 = named(new TWebUpdate(this), "WebUpdate1");
    WebUpdate1->applyOrvexSettings();
    WebUpdate1->setPrompts(m_updatePrompts.get());
    WebUpdateWizard1 = named(new TWebUpdateWizard(this), "WebUpdateWizard1");
    WebUpdateWizard1->WebUpdate = WebUpdate1;
    WebUpdateWizard1->AutoStart = true;
    WebUpdateWizard1->Caption = QStringLiteral("Check for Updates");
    WebUpdateWizard1->Position = TWebUpdateWizard::poMainFormCenter;
    WebUpdateWizard1->setBillBoard(drawUpdateBillboard());
}

void TForm1::CheckforUpdates1Click()
{
    runReportingErrors([this] {
        // Made on first use: a start that never checks for updates does not pay for the wizard.
        createUpdateComponents();
        WebUpdateWizard1->Execute(true);
    });
}

void TForm1::DevicePacks1Click()
{
    DevicePacksDialog dialog(*PackManager1, this);
    dialog.exec();
}

void TForm1::About1Click()
{
    // Made on first use: reading the version fields of the program file takes longer than the
    // whole window takes to appear.
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    AboutBox->exec();
}

void TForm1::CFGSingleInstance1AcceptInstInfo(const QString &, bool &)
{
    if (!isActiveWindow()) {
        activateWindow();
        setFocus();
    }
}

// The form's design face may not be installed: the face standing in for it is asked for by name,
// which the form does as soon as it is given the font, before any of its widgets lays out text.
void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        const QString family = installedFamily(font().family());
        if (family != font().family()) {
            QFont standIn = font();
            standIn.setFamilies({family});
            setFont(standIn);
        }
    }
    QMainWindow::changeEvent(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

// --- MCU box ---------------------------------------------------------------------------------

void TForm1::CPU_ComboBoxCloseUp()
{
    SelectingMCU = false;
    m_mcuBoxInput->listClosed();
}

void TForm1::CPU_ComboBoxKeyDown(int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SelectingMCU) {
        SelectingMCU = false;
        CPU_ComboBoxChange();
    }
}

void TForm1::CPU_ComboBoxChange()
{
    if (SelectingMCU || !m_deviceName->accept())
        return;
    if (TreeView1->topLevelItemCount() > 0)
        New1Click();
    ADD_ButtonClick();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The window's first expose paints it; the waiting tasks run on the event loop's next turn.
    if (!m_afterFirstPaint.empty() && watched == windowHandle() &&
        event->type() == QEvent::Expose) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [tasks = std::exchange(m_afterFirstPaint, {})] {
            StartupTrace::mark("first paint");
            for (const auto &task : tasks)
                task();
        });
    }
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress)
        TreeView1MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
    return QMainWindow::eventFilter(watched, event);
}

// --- device load and generation ---------------------------------------------------------------

void TForm1::ADD_ButtonClick()
{
    runReportingErrors([this] {
        m_output->startNewText();
        if (!m_document.loadDevice(CPU_ComboBox->currentText()))
            return;
        ConfigBits = m_document.oldStyleNames();
        NewConfigBits = m_document.newStyleNames();
        TreeView1->rebuild();
        m_settingsFilter->treeRebuilt(session().tree());
        m_words->show(session());
        TreeView1->setFocus();
    });
}

void TForm1::New1Click()
{
    m_document.clear();
    TreeView1->clearNodes();
    m_settingsFilter->treeCleared();
    SyntaxMemo1->clearAll();
    m_output->startNewText();
    m_words->clear();
    syncExportAction();
}

void TForm1::ImportConfiguration1Click()
{
    runReportingErrors([this] { ConfigImportCommand(*this).importFromFile(); });
}

void TForm1::ImportClipboard1Click()
{
    runReportingErrors([this] { ConfigImportCommand(*this).importFromClipboard(); });
}

void TForm1::CarryChoices1Click()
{
    runReportingErrors([this] { CarryChoicesCommand(*this).run(); });
}

void TForm1::ExportConfiguration1Click()
{
    runReportingErrors([this] { ConfigExportCommand(*this).exportToFile(); });
}

void TForm1::CopyAll1Click()
{
    QGuiApplication::clipboard()->setText(SyntaxMemo1->toPlainText());
}

void TForm1::showGenerated(const GeneratedText &text)
{
    m_output->show(text.lines, text.lexer);
    // A panel made later takes the document's lines, these included.
    if (!text.newErrorLines.isEmpty() && ErrorsMemo) {
        SyntaxMemo::UpdateScope update(ErrorsMemo);
        for (const QString &line : text.newErrorLines)
            ErrorsMemo->appendLine(line);
    }
    m_words->show(session());
}

// --- output option controls ------------------------------------------------------------------

void TForm1::LongLinesRadioClick()
{
    m_document.setLongLines(true);
    syncCommentControls();
}

void TForm1::OnePerLineRadioClick()
{
    m_document.setLongLines(false);
    syncCommentControls();
}

void TForm1::CommentsCheckBoxClick()
{
    m_document.setComments(CommentsCheckBox->isChecked());
    syncCommentControls();
}

void TForm1::syncCommentControls()
{
    CommentsCheckBox->setEnabled(m_document.options().commentsEnabled);
    CommentColumn->setEnabled(m_document.commentColumnEnabled());
}

// --- configuration tree ----------------------------------------------------------------------

void TForm1::ChooseOption(TreeNode *node)
{
    m_document.chooseOption(node);
    TreeView1->syncMarks();
    TreeView1->syncExpansion();
    TreeView1->syncSelection();
}

void TForm1::chooseOnly(const QList<TreeNode *> &options)
{
    m_document.chooseOnly(options);
    TreeView1->syncMarks();
}

void TForm1::UseThisOption1Click()
{
    ChooseOption(session().selectedNode());
    TreeView1->viewport()->update();
}

void TForm1::Unselect1Click()
{
    m_document.unselect();
    TreeView1->syncMarks();
}

void TForm1::PopupMenu1Popup()
{
    const bool enabled = session().popupActionsEnabled();
    Select1->setEnabled(enabled);
    Unselect1->setEnabled(enabled);
}

void TForm1::TreeView1MouseDown(const QPoint &position)
{
    if (QTreeWidgetItem *item = TreeView1->itemAt(position))
        TreeView1->setCurrentItem(item);
}

// --- token hints and smart tags ----------------------------------------------------------------

void TForm1::GetTokenHint(SyntaxMemo *sender, int tokenIndex, QString &hintText)
{
    try {
        if (!sender || !sender->lexer())
            return;
        hintText.clear();
        SmartTagMenu::tagToken(SmartTagManager1, sender, tokenIndex);
    } catch (const OrvexError &e) {
        hintText = e.message();
    } catch (const std::exception &e) {
        hintText = QString::fromLocal8Bit(e.what());
    }
}

void TForm1::SmartTagManager1SmartTagClick(TSmartTagManager *sender, TSmartTagWnd *smartTag,
                                           Qt::MouseButton button)
{
    Q_UNUSED(button);
    SmartTagPopup->fill(sender->Editor(), *smartTag, session().tree());
}
