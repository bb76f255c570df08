#pragma once

#include "lexerdefinition.h"
#include "smarttagstyle.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <vector>

class SyntaxMemo;
class TSmartTagWnd;

// Keeps the smart tags of one editor: creates and places them, shows them only while the pointer
// is on their text (HideOutOfRange), moves them along when the text scrolls, removes them when the
// text changes, highlights a tag's text while it is hovered or pressed, and runs the press.
class TSmartTagManager : public QObject {
    Q_OBJECT
public:
    using ImageSource = std::function<QPixmap(int index)>;
    using SmartTagClickEvent = std::function<void(TSmartTagManager *sender, TSmartTagWnd *smartTag,
                                                  Qt::MouseButton button)>;

    explicit TSmartTagManager(QObject *parent = nullptr);
    ~TSmartTagManager() override;

    SyntaxMemo *Editor() const;
    void setEditor(SyntaxMemo *editor);

    // The images of the tags; none set means no image is drawn.
    void setImages(ImageSource images) { m_images = std::move(images); }
    bool hasImages() const { return bool(m_images); }
    QPixmap image(int index) const { return m_images ? m_images(index) : QPixmap(); }

    std::vector<TSmartTagStyle> Styles;
    // The style the text of a hovered or pressed tag is painted in.
    SyntaxFormatDef HltStyle;
    bool ClearOnEscape = true;
    // Fired when a tag is pressed, before its style's pop-up menu opens.
    SmartTagClickEvent OnSmartTagClick;

    // A new tag anchored at `textOffset`, for the characters [highlightStart, highlightStart +
    // highlightLength). Returns nullptr when there is no editor.
    TSmartTagWnd *Add(int styleIndex, int textOffset, int highlightStart, int highlightLength);
    // The live tags, oldest first.
    const std::vector<TSmartTagWnd *> &tags() const { return m_tags; }
    void Clear();

    // The top-left corner of a tag anchored at this text position, in the text area's coordinates:
    // the position's pixel position moved down by the height of its line.
    QPoint anchorPoint(int line, int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TSmartTagWnd;

    void textChanged(int position, int removed, int added);
    void updatePositions();
    // The text offset under the pointer at `viewportPos`.
    int offsetAt(const QPoint &viewportPos) const;
    void showInRange(TSmartTagWnd *tag, int offset);
    void remove(TSmartTagWnd *tag);
    void stateChanged(TSmartTagWnd *tag);
    void pressed(TSmartTagWnd *tag, Qt::MouseButton button);

    QPointer<SyntaxMemo> m_editor;
    // Compared with in the event filter, which also sees the editor's events while it is destroyed.
    QPointer<QWidget> m_viewport;
    ImageSource m_images;
    std::vector<TSmartTagWnd *> m_tags;
    // Tags removed while a press is running: the pressed one is still on the call stack.
    std::vector<QPointer<TSmartTagWnd>> m_removedDuringPress;
    int m_pressDepth = 0;
    std::vector<QMetaObject::Connection> m_editorConnections;
};
