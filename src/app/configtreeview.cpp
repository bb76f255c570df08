#include "configtreeview.h"

#include "advicemarkdelegate.h"
#include "configsession.h"
#include "imagelist.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace {

constexpr int NodeRole = Qt::UserRole + 1;

} // namespace

ConfigTreeView::ConfigTreeView(QWidget *parent) : QTreeWidget(parent)
{
    // The state image and the image side by side.
    setIconSize(QSize(2 * ImageList::Size, ImageList::Size));
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The header is hidden; measuring its label would load a bold font for nothing while the
    // window first shows. The items alone size the column.
    headerItem()->setSizeHint(0, QSize(0, 0));
    setItemDelegate(new AdviceMarkDelegate(this));

    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (!m_syncing && m_session)
            m_session->setSelectedNode(nodeOf(current));
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (TreeNode *n = nodeOf(item))
            n->expanded = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (TreeNode *n = nodeOf(item))
            n->expanded = false;
    });
}

void ConfigTreeView::setSession(ConfigSession *session, const ImageList *images)
{
    m_session = session;
    m_images = images;
}

TreeNode *ConfigTreeView::nodeOf(const QTreeWidgetItem *item) const
{
    return item ? static_cast<TreeNode *>(item->data(0, NodeRole).value<void *>()) : nullptr;
}

QIcon ConfigTreeView::nodeIcon(const TreeNode *node)
{
    // The state image sits left of the image, as in a tree with a state image list.
    const int state = ImageList::stateImage(*node);
    const int image = ImageList::markImage(*node);
    const int key = state * 16 + image;
    auto it = m_nodeIcons.constFind(key);
    if (it != m_nodeIcons.constEnd())
        return *it;
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap(qRound(2 * ImageList::Size * dpr), qRound(ImageList::Size * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.drawPixmap(0, 0, m_images->pixmap(state));
    p.drawPixmap(ImageList::Size, 0, m_images->pixmap(image));
    p.end();
    return *m_nodeIcons.insert(key, QIcon(pixmap));
}

void ConfigTreeView::clearNodes()
{
    m_syncing = true;
    clear();
    m_items.clear();
    m_syncing = false;
}

void ConfigTreeView::rebuild()
{
    m_syncing = true;
    setUpdatesEnabled(false);
    clear();
    m_items.clear();
    QList<QTreeWidgetItem *> topLevel;
    m_session->tree().forEach([&](TreeNode *node) {
        auto *item = new QTreeWidgetItem(QStringList{node->text});
        item->setData(0, NodeRole, QVariant::fromValue(static_cast<void *>(node)));
        item->setIcon(0, nodeIcon(node));
        if (node->level() == 3)
            item->setData(0, AdviceMarkDelegate::MarkRole, 0);
        if (TreeNode *parent = node->parent())
            m_items.value(parent)->addChild(item);
        else
            topLevel.append(item);
        m_items.insert(node, item);
        return true;
    });
    // Added in one go once complete: the view lays out once instead of once per node.
    addTopLevelItems(topLevel);
    syncExpansion();
    syncSelection();
    setUpdatesEnabled(true);
    m_syncing = false;
}

void ConfigTreeView::syncMarks()
{
    // Every icon has the same size, so no row needs measuring again: the view is told nothing while
    // the icons change (each change would measure the whole tree) and repaints once.
    QAbstractItemModel *itemModel = model();
    const bool wasBlocked = itemModel->blockSignals(true);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const QIcon icon = nodeIcon(it.key());
        if (it.value()->icon(0).cacheKey() != icon.cacheKey())
            it.value()->setIcon(0, icon);
    }
    itemModel->blockSignals(wasBlocked);
    viewport()->update();
}

void ConfigTreeView::showAdvice(const QHash<const TreeNode *, QList<Finding>> &advice)
{
    // As for the marks: option rows keep the mark's room whether they show one or not, so nothing
    // is measured again; the view repaints once.
    QAbstractItemModel *itemModel = model();
    const bool wasBlocked = itemModel->blockSignals(true);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key()->level() != 3)
            continue;
        const auto found = advice.constFind(it.key());
        const QList<Finding> none;
        const QList<Finding> &findings = found == advice.constEnd() ? none : *found;
        QTreeWidgetItem *item = it.value();
        const QVariant mark = AdviceMarkDelegate::markData(findings);
        if (item->data(0, AdviceMarkDelegate::MarkRole) != mark)
            item->setData(0, AdviceMarkDelegate::MarkRole, mark);
        // Paragraphs, so a long sentence wraps; the same sentence twice (a rule and a combination
        // saying the same) once.
        QStringList sentences;
        for (const Finding &f : findings) {
            if (!sentences.contains(f.sentence))
                sentences.append(f.sentence);
        }
        QString tip;
        for (const QString &sentence : std::as_const(sentences))
            tip += QStringLiteral("<p>%1</p>").arg(sentence.toHtmlEscaped());
        if (item->toolTip(0) != tip)
            item->setToolTip(0, tip);
    }
    itemModel->blockSignals(wasBlocked);
    viewport()->update();
}

void ConfigTreeView::syncExpansion()
{
    m_session->tree().forEach([this](TreeNode *node) {
        QTreeWidgetItem *item = m_items.value(node);
        if (item && item->childCount() > 0 && item->isExpanded() != node->expanded)
            item->setExpanded(node->expanded);
        return true;
    });
}

void ConfigTreeView::syncSelection()
{
    QTreeWidgetItem *item = m_items.value(m_session->selectedNode());
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    setCurrentItem(item);
    if (item)
        scrollToItem(item);
    m_syncing = wasSyncing;
}

void ConfigTreeView::expandToLevel(int level)
{
    if (m_session->isEmpty())
        return;
    TreeNode *top = nodeOf(itemAt(0, 0));
    setUpdatesEnabled(false);
    m_session->expandToLevel(level);
    m_syncing = true;
    collapseAll();
    expandToDepth(level - 1);
    m_syncing = false;
    // Keep the same node at the top; a node now hidden gives way to its nearest shown ancestor.
    for (TreeNode *n = top; n; n = n->parent()) {
        bool shown = true;
        for (TreeNode *a = n->parent(); a; a = a->parent())
            shown = shown && a->expanded;
        if (shown) {
            scrollToItem(m_items.value(n), QAbstractItemView::PositionAtTop);
            break;
        }
    }
    setUpdatesEnabled(true);
}

bool ConfigTreeView::choosable(const QTreeWidgetItem *item) const
{
    return m_session && item && nodeOf(item) == m_session->selectedNode() &&
           m_session->popupActionsEnabled();
}

void ConfigTreeView::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && choosable(currentItem())) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            emit chooseRequested();
            return;
        case Qt::Key_Delete:
            event->accept();
            emit unselectRequested();
            return;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void ConfigTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on an option's row chooses it instead of folding its attribute lines; its
    // expand arrow, left of the row, keeps the tree's own handling.
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(at);
    if (event->button() == Qt::LeftButton && item && at.x() >= visualItemRect(item).left() &&
        choosable(item)) {
        event->accept();
        emit chooseRequested();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

bool ConfigTreeView::textCutOff(const QTreeWidgetItem *item) const
{
    const QModelIndex index = indexFromItem(item);
    const QRect cell = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    const QVariant itemFont = index.data(Qt::FontRole);
    if (itemFont.isValid())
        option.font = itemFont.value<QFont>();
    // The cell holds the images, then the text between its margins.
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int textLeft =
        cell.left() + needed - margin - QFontMetrics(option.font).horizontalAdvance(item->text(0));
    return needed > cell.width() || textLeft < 0 || cell.left() + needed > viewport()->width();
}

bool ConfigTreeView::viewportEvent(QEvent *event)
{
    // A node shows its whole text when part of it cannot be seen: alone when it has no tooltip of
    // its own, above its advice when it carries some.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QTreeWidgetItem *item = itemAt(help->pos());
        const bool advised = item && item->data(0, AdviceMarkDelegate::MarkRole).toInt() > 0;
        if (item && (item->toolTip(0).isEmpty() || advised) && textCutOff(item)) {
            // Shown as it stands, even where it looks like markup.
            const QString text = item->text(0);
            QString tip =
                Qt::mightBeRichText(text) || advised
                    ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped())
                    : text;
            if (advised)
                tip += item->toolTip(0);
            QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(item));
            return true;
        }
    }
    return QTreeWidget::viewportEvent(event);
}
