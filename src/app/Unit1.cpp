#include "Unit1.h"

#include "About.h"
#include "captionfit.h"
#include "comparecommand.h"
#include "configwordlink.h"
#include "carrychoicescommand.h"
#include "configexportcommand.h"
#include "configimportcommand.h"
#include "devicenameentry.h"
#include "devicepacks.h"
#include "devicepacksdialog.h"
#include "devicepackslink.h"
#include "editmenurouter.h"
#include "errorbox.h"
#include "errorspane.h"
#include "findingssummary.h"
#include "firstpaintqueue.h"
#include "formsettings.h"
#include "handlerwiring.h"
#include "installedfamily.h"
#include "mcuboxinput.h"
#include "mcucombobox.h"
#include "optionadvice.h"
#include "orvexerror.h"
#include "outerbounds.h"
#include "outputoptioncontrols.h"
#include "outputpane.h"
#include "propsmanager.h"
#include "settingsfilterbox.h"
#include "singleinstance.h"
#include "smarttagmanager.h"
#include "startuptrace.h"
#include "syntanalyzer.h"
#include "syntaxmemo.h"
#include "updatecomponents.h"
#include "webupdatewizard.h"
#include "wordssummary.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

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
    m_advice = std::make_unique<OptionAdvice>();
    m_findings = new FindingsSummary(statusBar());
    connect(m_findings, &FindingsSummary::findingPicked, this, &TForm1::showFinding);
    m_deviceName = std::make_unique<DeviceNameEntry>(CPU_ComboBox, &m_document, statusBar());
    m_output = std::make_unique<OutputPane>(SyntaxMemo1);

    // The design client area; the menu bar and the status bar lie outside it.
    resize(1052, 678 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    Splitter1->setSizes({TreePaneWidth, 1052 - TreePaneWidth - Splitter1->handleWidth()});

    m_settings = std::make_unique<FormSettings>(this);
    PropsManager1 = m_settings->PropsManager1;
    PropsManager2 = m_settings->PropsManager2;
    m_firstPaint = new FirstPaintQueue(this);
    PackManager1 = named(new DevicePacks(this), "PackManager1");
    DevicePacksLink(this, PackManager1, &m_document, CPU_ComboBox, &m_catalogue.entries,
                    statusBar());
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

// Made on first use: nothing shows the panel, yet making it at start cost a second editor, a style
// sheet and a bold font for its button.
SyntaxMemo *TForm1::errorsMemo()
{
    if (!Panel5) {
        // Every line the run has collected so far, the panel's title first.
        Panel5 = new ErrorsPane(SyntaxManager1, m_startUpLexer.get(), m_document.errorLines(),
                                Splitter2);
        ErrorsMemo = Panel5->ErrorsMemo;
        Splitter2->addWidget(Panel5);
        Splitter2->setSizes({557, 121});
        if (m_wiring)
            m_wiring->editMenu().setErrors(ErrorsMemo);
    }
    return ErrorsMemo;
}

void TForm1::createSmartTags()
{
    SmartTagPopup = named(new SmartTagMenu(ImageList1, this), "SmartTagPopup");
    SmartTagManager1 = named(new TSmartTagManager(this), "SmartTagManager1");
    SmartTagPopup->attachTo(SmartTagManager1, SyntaxMemo1);
}

void TForm1::connectHandlers()
{
    m_wiring = std::make_unique<HandlerWiring>(*this);
    TreeView1->viewport()->installEventFilter(this);
    // The header lines name what the box shows when they are generated.
    m_document.setMcuName(CPU_ComboBox->currentText());
    connect(CPU_ComboBox->lineEdit(), &QLineEdit::textChanged, &m_document,
            &ConfigDocument::setMcuName);

    m_optionControls = std::make_unique<OutputOptionControls>(*this);

    connect(&m_document, &ConfigDocument::generated, this, &TForm1::syncFileActions);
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
    // Window bounds first, so that a restored maximised state keeps them as the normal bounds.
    const bool keysStored = m_settings->restore();
    OuterBounds::fitToScreen(this);
    // A first start makes the keys once the window is up: syncing the settings file to the disk
    // can take longer than the whole window takes to appear.
    if (!keysStored)
        afterFirstPaint([this] { m_settings->createKeys(); });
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
    m_firstPaint->add(std::move(task));
}

void TForm1::FormClose()
{
    if (isMinimized()) {
        // A window manager applies showNormal later; the bounds saved below must be the normal
        // ones.
        const QRect normal = normalGeometry();
        showNormal();
        if (normal.isValid())
            setGeometry(normal);
    }
    m_settings->save(
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)));
}

void TForm1::CheckforUpdates1Click()
{
    runReportingErrors([this] {
        if (!m_updates) {
            m_updates = std::make_unique<UpdateComponents>(this);
            WebUpdate1 = m_updates->WebUpdate1;
            WebUpdateWizard1 = m_updates->WebUpdateWizard1;
        }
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
    m_wiring->mcuBoxInput().listClosed();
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
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress)
        TreeView1MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
    return QMainWindow::eventFilter(watched, event);
}

// --- device load and generation ---------------------------------------------------------------

void TForm1::ADD_ButtonClick()
{
    runReportingErrors([this] {
        m_output->startNewText();
        m_advice->forgetTree();
        if (!m_document.loadDevice(CPU_ComboBox->currentText()))
            return;
        ConfigBits = m_document.oldStyleNames();
        NewConfigBits = m_document.newStyleNames();
        TreeView1->rebuild();
        m_settingsFilter->treeRebuilt(session().tree());
        m_words->show(session());
        showAdvice();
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
    m_advice->clear();
    m_findings->clear();
    syncFileActions();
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

void TForm1::CompareWith1Click()
{
    runReportingErrors([this] { CompareCommand(*this).compareWithFile(); });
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
    // A load regenerates before the tree view has its items; the load shows the advice once they
    // are there.
    if (TreeView1->topLevelItemCount() > 0)
        showAdvice();
}

void TForm1::syncFileActions()
{
    const bool loaded = !m_document.session().isEmpty();
    ExportConfiguration1->setEnabled(loaded);
    CompareWith1->setEnabled(loaded);
}

void TForm1::showAdvice()
{
    m_advice->update(m_document.loadedDevice(), session());
    TreeView1->showAdvice(m_advice->optionAdvice());
    m_findings->show(m_advice->findings());
}

void TForm1::showFinding(const Finding &finding)
{
    if (finding.choices.isEmpty() || session().isEmpty())
        return;
    // The option the setting holds, else the setting itself.
    ConfigChoice choice = finding.choices.first();
    const bool known = choice.option >= 0;
    if (!known)
        choice.option = 0;
    TreeNode *node = treeOption(session().tree(), session().words(), choice);
    if (node && !known)
        node = node->parent();
    if (QTreeWidgetItem *item = itemOf(node)) {
        TreeView1->setCurrentItem(item);
        TreeView1->scrollToItem(item);
        TreeView1->setFocus();
    }
}

// --- output option controls ------------------------------------------------------------------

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
