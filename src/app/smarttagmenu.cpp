/*
 * Builds and fills the pop-up menu of the smart tags on configuration names. attachTo gives the
 * manager one style whose pop-up is this menu; tagToken adds a tag over each token whose rule is a
 * config-bits rule and stores the token index in the tag's Tag field. fill later reads that index
 * back to find the rule, rebuilds the entries from the tree, and gives each action its option
 * pointer, which optionOf recovers when entryTriggered reports an action.
 */
#include "smarttagmenu.h"

#include "confignamemenu.h"
#include "imagelist.h"
#include "orvexerror.h"
#include "smarttagmanager.h"
#include "smarttagwnd.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"

SmartTagMenu::SmartTagMenu(const ImageList &images, QWidget *parent)
    : QMenu(parent), m_images(images)
{
}

void SmartTagMenu::attachTo(TSmartTagManager *manager, SyntaxMemo *editor)
{
    // Fixed pitch, so the descriptions of the entries line up.
    setFont(editor->font());

    manager->setEditor(editor);
    // The lambda captures this, so the manager's image callback works only while this menu exists.
    manager->setImages([this](int index) { return m_images.pixmap(index); });
    TSmartTagStyle style;
    style.Kind = stExpanded;
    style.Color_MouseOver = QColor(128, 0, 0);
    style.Color_MouseDown = Qt::black;
    style.ImageIndex = ImageList::PaperClip;
    style.PopupMenu = this;
    style.HideOutOfRange = true;
    // Replaces any styles set earlier, so the manager ends up with exactly this one.
    manager->Styles = {style};
    manager->ClearOnEscape = false;
}

void SmartTagMenu::tagToken(TSmartTagManager *manager, SyntaxMemo *editor, int tokenIndex)
{
    const SyntaxAnalysis &analysis = editor->syntaxPainter()->analysis().analysis();
    const std::span<const SyntaxToken> tokens = analysis.tokens();
    // A negative index is rejected before the size_t cast, where it would otherwise wrap to a huge
    // value.
    if (tokenIndex < 0 || size_t(tokenIndex) >= tokens.size())
        throw OrvexError(QStringLiteral("List index out of bounds (%1)").arg(tokenIndex));
    const SyntaxToken &token = tokens[size_t(tokenIndex)];
    const QString &rule = analysis.tokenRule(token)->DisplayName;
    if (rule == QLatin1String("Config Bits") || rule == QLatin1String("NewStyle Config Bits")) {
        // Add may return null, and only a tag it returns gets the index. A token spanning 10 to 16
        // is highlighted from 10 with length 6.
        if (TSmartTagWnd *tag = manager->Add(0, token.start, token.start, token.end - token.start))
            tag->Tag = tokenIndex;
    }
}

void SmartTagMenu::fill(SyntaxMemo *editor, const TSmartTagWnd &tag, const Tree &tree)
{
    const QString clickedName = SyntaxPainter::analysisText(editor->document())
                                    .mid(tag.HighlightStart, tag.HighlightLength);
    clear();

    // The displayed values follow the rule of the tagged token.
    QString ruleName;
    BackgroundAnalysis &background = editor->syntaxPainter()->analysis();
    // Analyses up to the end of the highlight so the token at tag.Tag exists before the lookup. If
    // the index no longer fits the tokens, ruleName stays empty.
    background.ensureAnalyzed(tag.HighlightStart + tag.HighlightLength);
    const std::span<const SyntaxToken> tokens = background.analysis().tokens();
    if (tag.Tag >= 0 && size_t(tag.Tag) < tokens.size())
        ruleName = background.analysis().tokenRule(tokens[size_t(tag.Tag)])->DisplayName;

    for (const ConfigNameMenuEntry &entry : BuildConfigNameMenu(tree, clickedName, ruleName)) {
        // Shown as written: a "&" is no accelerator mark here.
        QString caption = entry.caption;
        // "A&B" becomes "A&&B", which the menu shows as "A&B".
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = addAction(caption);
        if (const int image = ImageList::menuImage(entry.icon); image >= 0)
            action->setIcon(m_images.icon(image));
        // The option travels as a raw pointer, so the tree must outlive these actions; optionOf
        // casts it back.
        action->setData(QVariant::fromValue(static_cast<void *>(entry.option)));
        connect(action, &QAction::triggered, this, [this, action] { emit entryTriggered(action); });
    }
}

TreeNode *SmartTagMenu::optionOf(const QAction *entry)
{
    return static_cast<TreeNode *>(entry->data().value<void *>());
}
