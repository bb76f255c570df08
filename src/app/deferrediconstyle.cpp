#include "deferrediconstyle.h"

#include "deferrediconengine.h"

#include <QPointer>
#include <QWidget>

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption *option,
                                      const QWidget *widget) const
{
    if (which != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    // Made later, when the option no longer exists and the widget may not either.
    QPointer<QStyle> base(baseStyle());
    QPointer<QWidget> forWidget(const_cast<QWidget *>(widget));
    return QIcon(new DeferredIconEngine([base, forWidget, which] {
        return base ? base->standardIcon(which, nullptr, forWidget.data()) : QIcon();
    }));
}
