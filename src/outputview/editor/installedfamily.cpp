#include "installedfamily.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <array>

namespace {

struct DesignFace {
    QStringView family;
    std::array<QStringView, 2> metricStandIns; // in the order the system's font configuration prefers
    bool userInterface; // without a stand-in, the system's own user-interface face is drawn for it
};

constexpr DesignFace designFaces[] = {
    {u"Courier New", {u"Liberation Mono", u"Cousine"}, false},
    {u"Tahoma", {}, true},
};

QString lookUp(const QString &family)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive))
        return family;
    for (const DesignFace &face : designFaces) {
        if (face.family.compare(family, Qt::CaseInsensitive) != 0)
            continue;
        for (QStringView standIn : face.metricStandIns) {
            if (!standIn.isEmpty() && installed.contains(standIn, Qt::CaseInsensitive))
                return standIn.toString();
        }
        if (face.userInterface)
            return QFontInfo(QGuiApplication::font()).family();
    }
    return family;
}

} // namespace

QString installedFamily(const QString &family)
{
    // Asked for on every stretch of text the editor paints; fonts are used on the GUI thread only.
    static QHash<QString, QString> known;
    auto it = known.constFind(family);
    if (it == known.constEnd())
        it = known.insert(family, lookUp(family));
    return *it;
}
