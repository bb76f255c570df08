/*
 * Records the design geometry of the panel's shown children, and of the buttons inside shown group
 * boxes, once at construction, then refits from those bounds at once and again whenever the
 * panel's font or style changes. Each fit first puts every recorded widget back to its design
 * rectangle. It then widens captioned controls and group boxes to their size hints, and makeRoom
 * pushes or narrows the neighbours they now overlap. Last, the panel's minimum width is raised to
 * cover the rightmost control.
 */
#include "captionfit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace {

// The design's distance between neighbouring controls.
constexpr int Gap = 2;

// Labels and every kind of abstract button count as captioned: they are widened to their text and
// never give up width to a neighbour.
bool captioned(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLabel *>(widget);
}

// Hidden and top-level children are skipped, so only what is laid out on the panel is fitted and
// checked for overlaps.
QList<QWidget *> shownChildren(const QWidget *parent)
{
    QList<QWidget *> shown;
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && !child->isWindow())
            shown.append(child);
    }
    return shown;
}

} // namespace

CaptionFit::CaptionFit(QWidget *panel)
    : QObject(panel), m_panel(panel), m_designMinimumWidth(panel->minimumWidth())
{
    for (QWidget *child : shownChildren(panel)) {
        m_design.insert(child, child->geometry());
        // Buttons inside a group box are recorded too, because fit widens them and reads their
        // design margin to the group's right edge.
        if (qobject_cast<QGroupBox *>(child)) {
            for (QWidget *button : shownChildren(child))
                m_design.insert(button, button->geometry());
        }
    }
    panel->installEventFilter(this);
    fit();
}

bool CaptionFit::eventFilter(QObject *watched, QEvent *event)
{
    // Only font and style changes of the panel itself trigger a refit, and the event is always
    // passed on, never consumed.
    if (watched == m_panel &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fit();
    return QObject::eventFilter(watched, event);
}

void CaptionFit::fit()
{
    // Restoring the design rectangles first means a smaller font after a larger one shrinks
    // controls back instead of keeping the old widths.
    for (auto it = m_design.cbegin(); it != m_design.cend(); ++it)
        it.key()->setGeometry(it.value());
    const QList<QWidget *> controls = shownChildren(m_panel);
    for (QWidget *control : controls) {
        if (auto *group = qobject_cast<QGroupBox *>(control)) {
            // Example: a group designed 200 wide holds a button whose design right edge is 150, a
            // margin of 49; if the button grows to end at 181, the group needs 181 + 49 = 230.
            int width = group->minimumSizeHint().width();
            for (QWidget *button : shownChildren(group)) {
                const QRect design = m_design.value(button);
                grow(button, button->sizeHint().width());
                // The button keeps the design's margin to the group's right edge.
                width = std::max(width, button->geometry().right() + 1 +
                                            m_design.value(group).width() - design.right() - 1);
            }
            grow(group, width);
        } else if (captioned(control)) {
            grow(control, control->sizeHint().width());
        }
    }
    // The exclusive right edge of the rightmost control, plus Gap: a control ending at 300 asks
    // for 302, unless the design minimum is larger.
    int right = 0;
    for (const QWidget *control : controls)
        right = std::max(right, control->geometry().right() + 1);
    m_panel->setMinimumWidth(std::max(m_designMinimumWidth, right + Gap));
}

void CaptionFit::grow(QWidget *widget, int width)
{
    // A widget already wide enough keeps its design width, and only a real widening disturbs its
    // neighbours.
    if (width <= widget->width())
        return;
    widget->resize(width, widget->height());
    makeRoom(widget);
}

// A neighbour on the same row that the widget now overlaps gives up width it can spare (a combo
// or spin box), or else moves right and makes room in turn.
void CaptionFit::makeRoom(QWidget *widget)
{
    const QRect bounds = widget->geometry();
    for (QWidget *sibling : shownChildren(widget->parentWidget())) {
        QRect other = sibling->geometry();
        // Two widgets share a row when their vertical ranges overlap; only siblings that start
        // right of the widget's left edge are considered.
        const bool sameRow = other.top() <= bounds.bottom() && bounds.top() <= other.bottom();
        if (sibling == widget || !sameRow || other.left() <= bounds.left())
            continue;
        // Gap is included: a widget ending at 100 and a sibling starting at 101 overlap by 100 + 2
        // - 101 = 1.
        const int overlap = bounds.right() + 1 + Gap - other.left();
        if (overlap <= 0)
            continue;
        // Width above the sibling's minimum hint can be given up by shrinking from the left;
        // otherwise the sibling moves right by the overlap and pushes its own neighbours in turn.
        const int spare = other.width() - sibling->minimumSizeHint().width();
        if (!captioned(sibling) && spare >= overlap) {
            sibling->setGeometry(other.adjusted(overlap, 0, 0, 0));
        } else {
            sibling->move(other.left() + overlap, other.top());
            makeRoom(sibling);
        }
    }
}
