/*
 * Shows a status-bar button whose icon, text and colour come from the worst severity and the count
 * of each kind. Its tooltip lists every finding. Clicking it opens a popup list built from the
 * same stored findings, in the same order, so a row number picks out its finding. Calling show
 * again replaces the stored findings and hides any open popup. The popup and its list are made
 * once, on the first open.
 */
#include "findingssummary.h"

#include "advicemarkdelegate.h"

#include <QApplication>
#include <QFrame>
#include <QListWidget>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ListWidth = 480;
constexpr int ListMaxHeight = 320;

// Red that reads on the window's own background, light or dark.
QColor errorColour(const QPalette &palette)
{
    // Lightness runs from 0 to 255. Below 128 the background counts as dark and gets the lighter
    // red.
    return palette.color(QPalette::Window).lightness() < 128 ? QColor(0xFF, 0x6B, 0x6B)
                                                             : QColor(0xC6, 0x28, 0x28);
}

Severity worst(const QList<Finding> &findings)
{
    // Starting at Note means an empty list gives Note. std::max uses Severity's order, so
    // {Warning, Note} gives Warning.
    Severity s = Severity::Note;
    for (const Finding &f : findings)
        s = std::max(s, f.severity);
    return s;
}

} // namespace

FindingsSummary::FindingsSummary(QStatusBar *statusBar)
    : QObject(statusBar), m_button(new QToolButton)
{
    m_button->setObjectName(QStringLiteral("FindingsButton"));
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Made after the window's own controls, it closes their focus chain: Shift+Tab from the device
    // box reaches it and Space opens the list. A click leaves the focus where it was.
    m_button->setFocusPolicy(Qt::TabFocus);
    m_button->setIconSize(QSize(AdviceMarkDelegate::MarkSize, AdviceMarkDelegate::MarkSize));
    m_button->hide();
    // Permanent: a message in the status bar does not hide an illegal combination.
    statusBar->addPermanentWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &FindingsSummary::openList);
}

QString FindingsSummary::findingLine(const Finding &finding)
{
    const QStringList settings = finding.setting.split(QLatin1Char(','));
    const QStringList options = finding.option.split(QLatin1Char(','));
    QStringList pairs;
    for (qsizetype i = 0; i < settings.size(); ++i)
        pairs.append(settings[i] + QLatin1String(" = ") + options.value(i));
    return pairs.join(QLatin1String(", ")) + QLatin1String(": ") + finding.sentence;
}

QString FindingsSummary::countLine(const QList<Finding> &findings)
{
    const struct {
        Severity severity;
        const char *one;
        const char *many;
    } kinds[] = {{Severity::Error, "error", "errors"},
                 {Severity::Warning, "warning", "warnings"},
                 {Severity::Note, "note", "notes"}};
    QStringList parts;
    for (const auto &kind : kinds) {
        // Each kind is counted separately, errors first. One error and two warnings give "1 error,
        // 2 warnings"; kinds with no findings are left out.
        const auto n = std::count_if(findings.cbegin(), findings.cend(),
                                     [&](const Finding &f) { return f.severity == kind.severity; });
        if (n > 0)
            parts.append(
                QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? kind.one : kind.many)));
    }
    return parts.join(QLatin1String(", "));
}

void FindingsSummary::show(const QList<Finding> &findings)
{
    m_findings = findings;
    // An open list would still show the old findings, so it is closed.
    if (m_popup)
        m_popup->hide();
    if (findings.isEmpty()) {
        m_button->hide();
        return;
    }
    const Severity severity = worst(findings);
    m_button->setIcon(
        QIcon(AdviceMarkDelegate::paintMark(severity, m_button->devicePixelRatioF())));
    m_button->setText(countLine(findings));
    QFont font = m_button->font();
    font.setBold(severity == Severity::Error);
    m_button->setFont(font);
    // Only the red is the button's own; otherwise it follows the status bar's palette.
    QPalette palette;
    if (severity == Severity::Error)
        palette.setColor(QPalette::ButtonText,
                         errorColour(m_button->parentWidget() ? m_button->parentWidget()->palette()
                                                              : QApplication::palette()));
    m_button->setPalette(palette);
    QString tip;
    for (const Finding &f : findings)
        tip += QStringLiteral("<p>%1</p>").arg(findingLine(f).toHtmlEscaped());
    m_button->setToolTip(tip);
    m_button->show();
}

void FindingsSummary::makeList()
{
    // As a Qt::Popup it closes on a click outside. The button is its parent.
    m_popup = new QFrame(m_button, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_list = new QListWidget(m_popup);
    m_list->setObjectName(QStringLiteral("FindingsList"));
    m_list->setWordWrap(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(AdviceMarkDelegate::MarkSize, AdviceMarkDelegate::MarkSize));
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        m_popup->hide();
        // The row is read before hiding, and it is checked against the stored findings before
        // being used as an index.
        if (row >= 0 && row < m_findings.size())
            emit findingPicked(m_findings[row]);
    });
    // A single click takes the same path as Enter or a double click.
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
}

void FindingsSummary::openList()
{
    if (m_findings.isEmpty())
        return;
    if (!m_popup)
        makeList();
    // The rows are rebuilt on each open, so the list always matches the findings passed to show
    // last.
    m_list->clear();
    for (const Finding &f : std::as_const(m_findings)) {
        auto *item = new QListWidgetItem(
            QIcon(AdviceMarkDelegate::paintMark(f.severity, m_button->devicePixelRatioF())),
            findingLine(f), m_list);
        if (f.severity == Severity::Error)
            item->setForeground(errorColour(m_list->palette()));
    }
    // The rows' heights are known once the shown list has laid them out at its width: shown at
    // the largest size first, then cut down to what the rows need.
    m_popup->setFixedSize(ListWidth, ListMaxHeight);
    placeList();
    m_popup->show();
    m_list->doItemsLayout();
    // The popup's height minus the viewport's height is the frame and margins. For example, 320 −
    // 310 leaves 10, and three rows of 20 add 60, giving 70.
    int height = m_popup->height() - m_list->viewport()->height();
    for (int row = 0; row < m_list->count(); ++row)
        height += m_list->visualRect(m_list->model()->index(row, 0)).height();
    // Past the maximum height of 320 the list scrolls.
    m_popup->setFixedHeight(std::min(height, ListMaxHeight));
    // The height has changed and the bottom edge is anchored to the button, so the position is
    // worked out again.
    placeList();
    // Gives the list the keyboard, with the first finding current.
    m_list->setCurrentRow(0);
    m_list->setFocus();
}

void FindingsSummary::placeList()
{
    // Above the button, right edges in line, inside the button's screen.
    const QRect screen = m_button->screen()->availableGeometry();
    const QSize size = m_popup->size();
    QPoint at =
        m_button->mapToGlobal(QPoint(m_button->width(), 0)) - QPoint(size.width(), size.height());
    at.setX(std::clamp(at.x(), screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::max(at.y(), screen.top()));
    m_popup->move(at);
}
