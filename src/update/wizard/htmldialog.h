#pragma once

#include <QDialog>
#include <QTextBrowser>
#include <QUrl>

// A browser that shows only the page it was given: images, style sheets and anything else the
// page refers to are not fetched, links are not followed, and there are no scripts.
class PageOnlyBrowser : public QTextBrowser {
    Q_OBJECT

public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override;

    // Addresses the page asked for and did not get, in order.
    QList<QUrl> refusedResources;
};

// The modal HTML page of an update notice. The page is fetched once when the dialog is built,
// through the update transport (http, https, ftp, file; a plain path is a file).
class HtmlDialog : public QDialog {
    Q_OBJECT

public:
    explicit HtmlDialog(const QString &url, QWidget *parent = nullptr);

    // Fetches a page; the error text is set when that fails.
    static QByteArray fetch(const QUrl &url, QString *error);

    PageOnlyBrowser *Browser;
};
