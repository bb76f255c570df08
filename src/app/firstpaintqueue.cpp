/*
 * Holds tasks until the first Expose event of the window's native window, then runs them in order
 * from a single zero-delay timer. After that, or while the widget has no native window, each added
 * task gets its own zero-delay timer. The filter is installed with the first held task and removed
 * at the first expose.
 */
#include "firstpaintqueue.h"

#include "startuptrace.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

FirstPaintQueue::FirstPaintQueue(QWidget *window) : QObject(window), m_window(window) {}

void FirstPaintQueue::add(std::function<void()> task)
{
    QWindow *window = m_window->windowHandle();
    if (m_painted || !window) {
        QTimer::singleShot(0, this, std::move(task));
        return;
    }
    if (m_tasks.empty())
        window->installEventFilter(this);
    m_tasks.push_back(std::move(task));
}

bool FirstPaintQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_window->windowHandle()) {
        watched->removeEventFilter(this);
        m_painted = true;
        // The list is moved into the lambda and emptied, so the tasks run once, even if another
        // expose comes first.
        QTimer::singleShot(0, this, [tasks = std::exchange(m_tasks, {})] {
            StartupTrace::mark("first paint");
            for (const auto &task : tasks)
                task();
        });
    }
    return QObject::eventFilter(watched, event);
}
