#pragma once

#include <QMenu>

class ImageList;
class SyntaxMemo;
class TSmartTagManager;
class TSmartTagWnd;
class Tree;
class TreeNode;

// The pop-up of the smart tags on configuration names in the generated text: the options of the
// setting a clicked name belongs to, each entry choosing its option.
class SmartTagMenu : public QMenu {
    Q_OBJECT
public:
    // `images` outlives the menu.
    explicit SmartTagMenu(const ImageList &images, QWidget *parent = nullptr);

    // Gives the tags of `manager` on `editor` their look, with this menu as their pop-up.
    void attachTo(TSmartTagManager *manager, SyntaxMemo *editor);
    // Tags token `tokenIndex` of `editor` when it is a configuration name. Throws OrvexError when
    // the index lies outside the analysed tokens.
    static void tagToken(TSmartTagManager *manager, SyntaxMemo *editor, int tokenIndex);
    // Refills the menu for the name under `tag` with the options `tree` offers for it.
    void fill(SyntaxMemo *editor, const TSmartTagWnd &tag, const Tree &tree);
    // The option an entry of the menu chooses.
    static TreeNode *optionOf(const QAction *entry);

signals:
    void entryTriggered(QAction *entry);

private:
    const ImageList &m_images;
};
