#include "Unit1.h"

#include "configwordlink.h"

#include "About.h"
#include "billboard.h"
#include "configimportcommand.h"
#include "errorbox.h"
#include "mcucombobox.h"
#include "orvexerror.h"
#include "propsmanager.h"
#include "singleinstance.h"
#include "smarttagmenu.h"
#include "smarttagmanager.h"
#include "startuptrace.h"
#include "syntanalyzer.h"
#include "syntaxmanager.h"
#include "syntaxmemo.h"
#include "tokenhints.h"
#include "webupdate.h"
#include "webupdatewizard.h"
#include "windowprompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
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
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvex"));
    QFont uiFont(QStringLiteral("Tahoma"));
    uiFont.setPointSize(8);
    setFont(uiFont);

    Panel1 = named(new QWidget, "Panel1");
    Panel1->setMinimumWidth(TreePaneWidth);
    auto *treePaneLayout = new QVBoxLayout(Panel1);
    treePaneLayout->setContentsMargins(0, 0, 0, 0);
    treePaneLayout->setSpacing(0);
    createOptionsArea();
    StartupTrace::mark("  options");
    createExpandBar();
    createTree();
    StartupTrace::mark("  tree");
    treePaneLayout->addWidget(Panel2);
    treePaneLayout->addWidget(Panel7);
    treePaneLayout->addWidget(TreeView1, 1);

    createEditorPane();
    StartupTrace::mark("  editor pane");

    Splitter1 = named(new QSplitter(Qt::Horizontal), "Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel4);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);

    createMenus();
    StartupTrace::mark("  menus");
    connectHandlers();

    // The device library is read from the working directory as it is at each load.
    m_document.setLexerLibrary(SyntaxManager1);
    connect(&m_document, &ConfigDocument::generated, this, &TForm1::showGenerated);
    m_wordsLabel = named(new QLabel, "WordsLabel");
    m_wordsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(m_wordsLabel, 1);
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

void TForm1::createOptionsArea()
{
    Panel2 = named(new QWidget, "Panel2");
    Panel2->setFixedHeight(92);

    auto *mcuLabel = named(new QLabel(QStringLiteral("MCU"), Panel2), "Label1");
    mcuLabel->setGeometry(4, 5, 26, 16);
    CPU_ComboBox = named(new McuComboBox(Panel2), "CPU_ComboBox");
    CPU_ComboBox->setGeometry(30, 2, 115, 22);
    CPU_ComboBox->setMaxVisibleItems(20);
    QPalette moneyGreen = CPU_ComboBox->palette();
    moneyGreen.setColor(QPalette::Base, QColor(192, 220, 192));
    CPU_ComboBox->setPalette(moneyGreen);
    CPU_ComboBox->lineEdit()->setPalette(moneyGreen);
    CPU_ComboBox->addItem(QString());
    CPU_ComboBox->setEditText(m_catalogue.text);

    auto *style = named(new QGroupBox(QStringLiteral("Style"), Panel2), "StyleGroup");
    style->setGeometry(2, 25, 56, 65);
    OldStyleRadio = named(new QRadioButton(QStringLiteral("OLD"), style), "OldStyleRadio");
    NewStyleRadio = named(new QRadioButton(QStringLiteral("NEW"), style), "NewStyleRadio");
    OldStyleRadio->setGeometry(6, 19, 48, 19);
    NewStyleRadio->setGeometry(6, 41, 48, 19);
    NewStyleRadio->setChecked(true);

    auto *lineType = named(new QGroupBox(QStringLiteral("Line Type"), Panel2), "LineTypeGroup");
    lineType->setGeometry(60, 25, 88, 65);
    LongLinesRadio = named(new QRadioButton(QStringLiteral("Long Lines"), lineType), "LongLinesRadio");
    OnePerLineRadio = named(new QRadioButton(QStringLiteral("1 per Line"), lineType), "OnePerLineRadio");
    LongLinesRadio->setGeometry(4, 19, 83, 19);
    OnePerLineRadio->setGeometry(4, 41, 83, 19);
    OnePerLineRadio->setChecked(true);

    constexpr int right = 150;
    HeaderCheckBox = named(new QCheckBox(QStringLiteral("Headers"), Panel2), "HeaderCheckBox");
    Tessel3_CheckBox = named(new QCheckBox(QStringLiteral("Tessel3"), Panel2), "Tessel3_CheckBox");
    Verify_CheckBox = named(new QCheckBox(QStringLiteral("Verify MCU"), Panel2), "Verify_CheckBox");
    CommentsCheckBox = named(new QCheckBox(QStringLiteral("Comments"), Panel2), "CommentsCheckBox");
    HeaderCheckBox->setGeometry(right, 2, 90, 20);
    Tessel3_CheckBox->setGeometry(right, 24, 90, 20);
    Verify_CheckBox->setGeometry(right, 46, 90, 20);
    CommentsCheckBox->setGeometry(right, 68, 78, 20);
    for (QCheckBox *box : {HeaderCheckBox, Tessel3_CheckBox, Verify_CheckBox, CommentsCheckBox})
        box->setChecked(true);
    CommentColumn = named(new QSpinBox(Panel2), "CommentColumn");
    CommentColumn->setGeometry(right + 80, 67, 54, 22);
    CommentColumn->setRange(0, ConfigDocument::MaxCommentColumn);
    CommentColumn->setValue(30);

    ADD_Button = named(new QPushButton(QStringLiteral("ADD"), Panel2), "ADD_Button");
    ADD_Button->setGeometry(244, 2, 40, 20);
    ADD_Button->setEnabled(false);
    ADD_Button->hide();
    Multiple_CheckBox = named(new QCheckBox(QStringLiteral("Multiple"), Panel2), "Multiple_CheckBox");
    Multiple_CheckBox->setGeometry(244, 24, 40, 20);
    Multiple_CheckBox->setEnabled(false);
    Multiple_CheckBox->hide();
}

void TForm1::createExpandBar()
{
    Panel7 = named(new QWidget, "Panel7");
    Panel7->setFixedHeight(19);
    auto *layout = new QHBoxLayout(Panel7);
    layout->setContentsMargins(2, 1, 2, 2);
    layout->setSpacing(2);
    QToolButton **buttons[] = {&Level1Button, &Level2Button, &Level3Button, &Level4Button};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("Level%1Button").arg(i + 1));
        button->setText(QString::number(i + 1));
        button->setFixedSize(16, 16);
        button->setToolTip(QStringLiteral("Expand to level %1").arg(i + 1));
        layout->addWidget(button);
        *buttons[i] = button;
    }
    layout->addSpacing(4);
    layout->addWidget(named(new QLabel(QStringLiteral("Expand Level")), "Label2"));
    layout->addStretch(1);
}

void TForm1::createTree()
{
    TreeView1 = named(new ConfigTreeView, "TreeView1");
    TreeView1->setSession(&session(), &ImageList1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->viewport()->installEventFilter(this);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Select1 = PopupMenu1->addAction(QStringLiteral("Select"));
    Select1->setObjectName(QStringLiteral("Select1"));
    PopupMenu1->addSeparator();
    Unselect1 = PopupMenu1->addAction(QStringLiteral("Unselect"));
    Unselect1->setObjectName(QStringLiteral("Unselect1"));
}

void TForm1::createEditorPane()
{
    Panel4 = named(new QWidget, "Panel4");
    auto *layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(0, 0, 0, 0);

    SyntaxManager1 = named(new SyntaxManager(this), "SyntaxManager1");
    m_startUpLexer = SyntaxManager1->createStartUpLexer();

    SyntaxMemo1 = named(new SyntaxMemo, "SyntaxMemo1");
    SyntaxMemo1->setLexerLibrary(SyntaxManager1);
    SyntaxMemo1->setLexer(m_startUpLexer.get());
    SyntaxMemo1->setLines(bannerLines());

    Panel5 = named(new QWidget, "Panel5");
    auto *errorLayout = new QVBoxLayout(Panel5);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(0);
    auto *strip = named(new QWidget, "Panel6");
    strip->setFixedHeight(17);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 0, 0, 0);
    stripLayout->addWidget(named(new QLabel(QStringLiteral("ERRORS")), "Label3"));
    stripLayout->addStretch(1);
    auto *closeErrors = named(new QPushButton(QStringLiteral("X")), "ErrorsCloseButton");
    closeErrors->setFixedSize(21, 17);
    closeErrors->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    stripLayout->addWidget(closeErrors);
    ErrorsMemo = named(new SyntaxMemo, "ErrorsMemo");
    ErrorsMemo->setLexerLibrary(SyntaxManager1);
    ErrorsMemo->setLexer(m_startUpLexer.get());
    ErrorsMemo->setLines(m_document.errorLines());
    errorLayout->addWidget(strip);
    errorLayout->addWidget(ErrorsMemo, 1);

    Splitter2 = named(new QSplitter(Qt::Vertical), "Splitter2");
    Splitter2->addWidget(SyntaxMemo1);
    Splitter2->addWidget(Panel5);
    Splitter2->setSizes({557, 121});
    Panel5->hide();
    layout->addWidget(Splitter2);
    createSmartTags();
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

void TForm1::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("&New"));
    New1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *open = file->addAction(QStringLiteral("&Open..."));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction *save = file->addAction(QStringLiteral("&Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *saveAs = file->addAction(QStringLiteral("Save &As..."));
    for (QAction *a : {open, save, saveAs})
        a->setEnabled(false);
    file->addSeparator();
    ImportConfiguration1 = file->addAction(QStringLiteral("&Import Configuration..."));
    ImportConfiguration1->setObjectName(QStringLiteral("ImportConfiguration1"));
    ImportClipboard1 = file->addAction(QStringLiteral("Import Configuration from &Clipboard"));
    ImportClipboard1->setObjectName(QStringLiteral("ImportClipboard1"));
    file->addSeparator();
    Exit1 = file->addAction(QStringLiteral("E&xit"));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    Undo1 = edit->addAction(QStringLiteral("&Undo"));
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    Cut1 = edit->addAction(QStringLiteral("Cu&t"));
    Cut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = edit->addAction(QStringLiteral("&Copy"));
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = edit->addAction(QStringLiteral("&Paste"));
    Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(edit, &QMenu::aboutToShow, this, &TForm1::updateEditActions);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction *topics = help->addAction(QStringLiteral("Topics"));
    topics->setEnabled(false);
    QAction *checkForUpdates = help->addAction(QStringLiteral("Check for Updates"));
    checkForUpdates->setObjectName(QStringLiteral("CheckforUpdates1"));
    connect(checkForUpdates, &QAction::triggered, this, &TForm1::CheckforUpdates1Click);
    QAction *about = help->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, &TForm1::About1Click);

    New1->setObjectName(QStringLiteral("New1"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Cut1->setObjectName(QStringLiteral("Cut1"));
    Copy1->setObjectName(QStringLiteral("Copy1"));
    Paste1->setObjectName(QStringLiteral("Paste1"));
}

void TForm1::connectHandlers()
{
    connect(CPU_ComboBox, &McuComboBox::dropDown, this, &TForm1::CPU_ComboBoxDropDown);
    connect(CPU_ComboBox, &McuComboBox::closeUp, this, &TForm1::CPU_ComboBoxCloseUp);
    // Only a pick from the open list counts as a change: the box also reports "activated" when
    // the focus leaves with a listed name typed in, and text set from code must not load either.
    connect(CPU_ComboBox, &QComboBox::textActivated, this, [this] {
        if (m_listClosing) {
            m_listClosing = false;
            CPU_ComboBoxChange();
        }
    });
    CPU_ComboBox->installEventFilter(this);
    CPU_ComboBox->lineEdit()->installEventFilter(this);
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

    connect(New1, &QAction::triggered, this, &TForm1::New1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(ImportConfiguration1, &QAction::triggered, this, &TForm1::ImportConfiguration1Click);
    connect(ImportClipboard1, &QAction::triggered, this, &TForm1::ImportClipboard1Click);
    const auto editCommand = [this](QAction *action, int command) {
        connect(action, &QAction::triggered, this, [this, command] {
            if (SyntaxMemo *editor = focusedEditor())
                editor->run(static_cast<SyntaxMemo::Command>(command));
        });
    };
    editCommand(Undo1, SyntaxMemo::Undo);
    editCommand(Cut1, SyntaxMemo::Cut);
    editCommand(Copy1, SyntaxMemo::Copy);
    editCommand(Paste1, SyntaxMemo::Paste);
    connect(qApp, &QApplication::focusChanged, this, &TForm1::editorFocusChanged);
    connect(SyntaxMemo1, &SyntaxMemo::commandStateChanged, this, &TForm1::updateEditActions);
    connect(ErrorsMemo, &SyntaxMemo::commandStateChanged, this, &TForm1::updateEditActions);
    updateEditActions();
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
    // Window bounds first, so that a restored maximised state keeps them as the normal bounds.
    PropsManager2->LoadProps();
    PropsManager1->LoadProps();
    ConfigBits = nullptr;
    SelectingMCU = false;
    TecSingleInstance::trace(QStringLiteral("main window shown"));
    StartupTrace::mark("FormShow");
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

void TForm1::About1Click()
{
    // Made on first use: reading the version fields of the program file takes longer than the
    // whole window takes to appear.
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    AboutBox->exec();
}

void TForm1::CFGSingleInstance1AcceptInstInfo(const QString &text, bool &accept)
{
    Q_UNUSED(text);
    Q_UNUSED(accept);
    if (!isActiveWindow()) {
        activateWindow();
        setFocus();
    }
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

void TForm1::CPU_ComboBoxEnter()
{
    SelectingMCU = true;
}

void TForm1::CPU_ComboBoxDropDown()
{
    SelectingMCU = true;
}

void TForm1::CPU_ComboBoxCloseUp()
{
    SelectingMCU = false;
    // A pick is reported right after the list closes, within the same event.
    m_listClosing = true;
    QTimer::singleShot(0, this, [this] { m_listClosing = false; });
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
    if (SelectingMCU)
        return;
    if (TreeView1->topLevelItemCount() > 0)
        New1Click();
    ADD_ButtonClick();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CPU_ComboBox || watched == CPU_ComboBox->lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            CPU_ComboBoxEnter();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            CPU_ComboBoxKeyDown(key);
            // Enter is fully handled here: the box must not report it as a pick as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
            break;
        }
        case QEvent::Wheel:
            // Scrolling over the closed box would step through devices, loading each one.
            return true;
        default:
            break;
        }
    } else if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        TreeView1MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- device load and generation ---------------------------------------------------------------

void TForm1::ADD_ButtonClick()
{
    runReportingErrors([this] {
        if (!m_document.loadDevice(CPU_ComboBox->currentText()))
            return;
        ConfigBits = m_document.oldStyleNames();
        NewConfigBits = m_document.newStyleNames();
        TreeView1->rebuild();
        showWords();
        TreeView1->setFocus();
    });
}

void TForm1::New1Click()
{
    m_document.clear();
    TreeView1->clearNodes();
    SyntaxMemo1->clearAll();
    m_wordsLabel->clear();
}

void TForm1::ImportConfiguration1Click()
{
    runReportingErrors([this] { ConfigImportCommand(*this).importFromFile(); });
}

void TForm1::ImportClipboard1Click()
{
    runReportingErrors([this] { ConfigImportCommand(*this).importFromClipboard(); });
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::GenerateButtonClick()
{
    m_document.regenerate();
}

void TForm1::showGenerated(const GeneratedText &text)
{
    {
        SyntaxMemo::UpdateScope update(SyntaxMemo1);
        SyntaxMemo1->setLines(text.lines);
        if (!text.lexer.isEmpty())
            SyntaxMemo1->setLexerByName(text.lexer);
    }
    if (!text.newErrorLines.isEmpty()) {
        SyntaxMemo::UpdateScope update(ErrorsMemo);
        for (const QString &line : text.newErrorLines)
            ErrorsMemo->appendLine(line);
    }
    showWords();
}

void TForm1::showWords()
{
    const ConfigWords &words = session().words();
    const QList<quint32> values = words.encode(treeChoices(words, session().tree()));
    auto hex = [](quint32 v) { return QLatin1String("0x") + QString::number(v, 16).toUpper(); };
    QStringList line;
    for (qsizetype w = 0; w < values.size(); ++w) {
        const ConfigWord &word = words.words()[w];
        line.append(word.name + QLatin1Char(' ') + hex(values[w]));
        const QHash<const TreeNode *, QTreeWidgetItem *> &items = TreeView1->items();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (it.key()->level() == 1 && words.wordIndex(it.key()->text) == w)
                it.value()->setToolTip(
                    0, QStringLiteral("%1 at %2").arg(hex(values[w]), hex(word.address)));
        }
    }
    m_wordsLabel->setText(line.join(QLatin1String("  ")));
}

// --- output option controls ------------------------------------------------------------------

void TForm1::OldStyleRadioClick()
{
    m_document.setStyle(OutputStyle::Old);
}

void TForm1::NewStyleRadioClick()
{
    m_document.setStyle(OutputStyle::New);
}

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

void TForm1::HeaderCheckBoxClick()
{
    m_document.setHeaders(HeaderCheckBox->isChecked());
}

void TForm1::Tessel3_CheckBoxClick()
{
    m_document.setTessel3(Tessel3_CheckBox->isChecked());
}

void TForm1::Verify_CheckBoxClick()
{
    m_document.setVerifyMcu(Verify_CheckBox->isChecked());
}

void TForm1::CommentsCheckBoxClick()
{
    m_document.setComments(CommentsCheckBox->isChecked());
    syncCommentControls();
}

void TForm1::CommentColumnChange()
{
    m_document.setCommentColumn(CommentColumn->value());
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

// --- edit menu -------------------------------------------------------------------------------

SyntaxMemo *TForm1::focusedEditor() const
{
    return m_focusedEditor;
}

void TForm1::editorFocusChanged(QWidget *previous, QWidget *now)
{
    Q_UNUSED(previous);
    if (now == SyntaxMemo1 || now == ErrorsMemo)
        m_focusedEditor = static_cast<SyntaxMemo *>(now);
    // A menu opened by keyboard takes the focus for itself; its commands still mean the editor
    // the user was in, and the focus goes back there when the menu closes.
    else if (now && !qobject_cast<QMenuBar *>(now) && !qobject_cast<QMenu *>(now))
        m_focusedEditor = nullptr;
    updateEditActions();
}

void TForm1::updateEditActions()
{
    SyntaxMemo *editor = focusedEditor();
    const std::pair<QAction *, SyntaxMemo::Command> items[] = {
        {Undo1, SyntaxMemo::Undo}, {Cut1, SyntaxMemo::Cut}, {Copy1, SyntaxMemo::Copy}, {Paste1, SyntaxMemo::Paste}};
    for (const auto &[action, command] : items)
        action->setEnabled(editor && editor->canRun(command));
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

void TForm1::SmartTagPopupClick(QAction *sender)
{
    ChooseOption(SmartTagMenu::optionOf(sender));
}
