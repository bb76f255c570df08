#pragma once

#include <QWidget>

class TSmartTagManager;
struct TSmartTagStyle;

// One smart tag: a small child window of the editor's text area, anchored just below a text
// position, that opens its style's pop-up menu when pressed.
class TSmartTagWnd : public QWidget {
    Q_OBJECT
public:
    enum State { Normal, Hovered, Pressed };
    static constexpr int ImageSize = 16; // also without an image list

    TSmartTagWnd(TSmartTagManager *manager, int styleIndex, QWidget *parent);

    int styleIndex() const { return m_styleIndex; }
    const TSmartTagStyle &style() const;
    State state() const { return m_state; }

    // The anchored text position, 0-based; setting it places the tag.
    int line() const { return m_line; }
    int column() const { return m_column; }
    void setTextPos(int line, int column);
    // Recomputes the pixel position from the text position (after scrolling or resizing).
    void updatePosition();

    // The tagged characters, highlighted while the tag is hovered or pressed.
    int HighlightStart = 0;
    int HighlightLength = 0;
    // Chosen by the creator.
    int Tag = 0;

    // The size for the current state and the style's kind.
    QSize tagSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TSmartTagManager;
    void setState(State state);

    TSmartTagManager *m_manager;
    int m_styleIndex;
    State m_state = Normal;
    int m_line = 0;
    int m_column = 0;
};
