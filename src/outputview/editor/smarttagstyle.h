#pragma once

#include <QColor>
#include <QPointer>

class QMenu;

enum TSmartTagKind { stShrinked, stNormal, stExpanded };

// How the smart tags made with this style look and behave.
struct TSmartTagStyle {
    TSmartTagKind Kind = stShrinked;
    QColor Color;                           // fill when normal; invalid: the editor page's colour
    QColor BorderColor = QColor(0, 0, 128); // navy; invalid: no frame
    QColor Color_MouseOver;                 // fill when hovered; invalid: as when normal
    QColor Color_MouseDown;                 // fill when pressed; invalid: as when normal
    int ImageIndex = -1;                    // into the manager's images; -1: none
    QPointer<QMenu> PopupMenu;              // opened below a pressed tag
    bool DeleteOnChange = true;             // removed when the editor's text changes
    bool HideOutOfRange = false;            // shown only while the pointer is on the tagged text
};
