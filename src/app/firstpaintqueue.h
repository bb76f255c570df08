#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

// Work a window's first paint does not need: held until the window's first expose has painted
// it, then run in the order it came from the event loop's next turn. Once the window has been
// painted, work that comes later runs from the next turn as well.
class FirstPaintQueue : public QObject {
    Q_OBJECT
public:
    explicit FirstPaintQueue(QWidget *window);

    void add(std::function<void()> task);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::vector<std::function<void()>> m_tasks;
    bool m_painted = false;
};
