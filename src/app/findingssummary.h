#pragma once

#include "finding.h"

#include <QList>
#include <QObject>
#include <QString>

class QFrame;
class QListWidget;
class QStatusBar;
class QToolButton;

// The current configuration's findings in the status bar: a compact count ("1 error, 2 warnings")
// with the findings as its tooltip, and a click that opens them as a list; picking one there names
// its setting. Hidden while there is nothing to say. An illegal combination shows in red.
class FindingsSummary : public QObject {
    Q_OBJECT
public:
    explicit FindingsSummary(QStatusBar *statusBar);

    void show(const QList<Finding> &findings);
    void clear() { show({}); }

    // "LVP = ON: sentence"; a combination names each setting it spans.
    static QString findingLine(const Finding &finding);
    // "1 error, 2 warnings"; empty for none.
    static QString countLine(const QList<Finding> &findings);

    QToolButton *button() const { return m_button; }
    // The list the click opens; made on the first click.
    QListWidget *list() const { return m_list; }
    void openList();

signals:
    void findingPicked(const Finding &finding);

private:
    void makeList();
    void placeList();

    QToolButton *m_button;
    QFrame *m_popup = nullptr;
    QListWidget *m_list = nullptr;
    QList<Finding> m_findings;
};
