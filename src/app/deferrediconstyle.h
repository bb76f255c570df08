#pragma once

#include <QProxyStyle>

// The application's style, unchanged but for the standard icons that widgets are given when they
// are made yet seldom show: those are read when first drawn (see DeferredIconEngine). The menu
// bar's extension arrow, shown only when the menus do not fit, is the one the window makes at start.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
