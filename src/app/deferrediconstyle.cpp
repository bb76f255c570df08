#include "deferrediconstyle.h"

#include "deferrediconengine.h"

#include <QPointer>
#include <QWidget>

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // Made later, when the option no longer exists and the widget may not either.
    QPointer<QStyle> base(baseStyle());
    QPointer<QWidget> forWidget(const_cast<QWidget *>(widget));
    return QIcon(new DeferredIconEngine([base, forWidget, standardIcon] {
        return base ? base->standardIcon(standardIcon, nullptr, forWidget.data()) : QIcon();
    }));
}
