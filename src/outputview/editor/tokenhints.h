#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>

class HintWindow;
class SyntaxMemo;

// The editor's token hints: when the pointer rests on a token of the analysed text, the owner is
// asked for a hint text for that token, and a non-empty answer is shown in a hint window below it.
class TokenHints : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayBefore = 100;  // ms the pointer must rest
    static constexpr int TimeTokens = 60000; // ms a token hint stays
    using GetTokenHintEvent =
        std::function<void(SyntaxMemo *sender, int tokenIndex, QString &hintText)>;

    explicit TokenHints(SyntaxMemo *memo);
    ~TokenHints() override;

    GetTokenHintEvent OnGetTokenHint;
    bool ShowTokens = true;

    const QTimer &timer() const { return m_timer; }
    HintWindow *hintWindow() const { return m_window; }
    // The area (text-area coordinates) of the last hint shown; moves inside it keep the hint.
    QRect hintArea() const { return m_area; }

    // What the timer does when it fires; the pointer position is the cursor's.
    void timerFired();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text offset of the character under `pos` (text-area coordinates), or -1 when `pos` is
    // not on a character of a line.
    int characterAt(const QPoint &pos) const;
    QRect textArea(int start, int end) const;

    SyntaxMemo *m_memo;
    QWidget *m_viewport; // kept: the memo's own accessor is not safe while the memo is destroyed
    QTimer m_timer;
    HintWindow *m_window;
    QRect m_area;
};
