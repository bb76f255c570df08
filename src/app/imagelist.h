#pragma once

#include "confignamemenu.h"

#include <QIcon>
#include <QPixmap>
#include <array>

// The shared 16 x 16 images of the configuration tree, the smart tags and their pop-up, drawn
// here so they stay sharp at any device pixel ratio.
class ImageList {
public:
    enum Index {
        DottedLine = 0,
        PaperClip = 1,
        CompilerIcon = 2,
        LetterT = 3,
        Person = 4,
        GreenCheck = 5,
        Eraser = 6,
    };
    static constexpr int Count = 7;
    static constexpr int Size = 16;

    explicit ImageList(qreal devicePixelRatio = 1.0);

    // How a tree node shows its marks: the state image left of it (the person for a chosen
    // option; -1: none) and its image (the default it carries, otherwise the dotted line).
    static int stateImage(const TreeNode &node);
    static int markImage(const TreeNode &node);
    // The icon of a config-name pop-up entry; -1: none.
    static int menuImage(ConfigNameMenuEntry::Icon icon);

    // An out-of-range index gives a null pixmap. Each image is drawn when it is first asked for:
    // the window starts with none on show, and drawing one loads a font.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;

private:
    qreal m_devicePixelRatio;
    mutable std::array<QPixmap, Count> m_pixmaps;
};
