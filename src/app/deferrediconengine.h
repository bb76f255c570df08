#pragma once

#include <QIcon>
#include <QIconEngine>
#include <functional>

// An icon that is made the first time something draws it or asks for its sizes. Reading an icon
// file loads the image-format plug-ins, which costs more than most widgets take to set up; icons
// that widgets are given when they are made but seldom show can wait for their first paint.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    // Not null, without making it: the icons deferred are never empty.
    bool isNull() override { return false; }
    QString key() const override;
    QIconEngine *clone() const override;

private:
    const QIcon &icon();

    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};
