/*
 * Shows an update notice page in a modal dialog. The constructor fetches the page once into
 * memory, capped at maxPageBytes. It decodes the page by the page's own charset and gives it to a
 * PageOnlyBrowser, which records every resource the page asks for and returns nothing for it. When
 * the fetch fails, plain error text is shown instead.
 */
#include "htmldialog.h"

#include "dialogplacement.h"
#include "fetch.h"
#include "memorysink.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {
// A notice page is a few kilobytes; anything far larger is not one.
constexpr qsizetype maxPageBytes = 4 * 1024 * 1024;
constexpr int connectTimeoutMs = 20000;
} // namespace

QVariant PageOnlyBrowser::loadResource(int, const QUrl &name)
{
    // Returning an empty variant leaves the image or style sheet absent; the address is only
    // logged in the list.
    refusedResources.append(name);
    return {};
}

QByteArray HtmlDialog::fetch(const QUrl &url, QString *error)
{
    MemorySink page(maxPageBytes);
    FetchOptions options;
    // Only the connect limit is set; every other option keeps the FetchOptions defaults.
    options.connectTimeoutMs = connectTimeoutMs;
    const FetchResult result = fetchUrl(url.toString(), page, options);
    if (!result.ok()) {
        *error = result.errorText;
        return {};
    }
    return page.data();
}

HtmlDialog::HtmlDialog(const QString &url, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HtmlDialog"));
    resize(560, 420);
    Browser = new PageOnlyBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Browser);
    layout->addWidget(buttons);

    QString error;
    const QUrl address = QUrl::fromUserInput(url);
    const QByteArray page = fetch(address, &error);
    // An empty page with no error text is shown as an empty document, not as a failure.
    if (page.isEmpty() && !error.isEmpty()) {
        Browser->setPlainText(QStringLiteral("The page could not be loaded.\n") + url +
                              QStringLiteral("\n") + error);
    } else {
        // When the charset the page declares is unsupported, the decoder is invalid and UTF-8 is
        // used instead.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(page);
        Browser->setHtml(decoder.isValid() ? QString(decoder.decode(page))
                                           : QString::fromUtf8(page));
    }
    // The title comes from the page's title element; setPlainText leaves none, so the error case
    // shows the address.
    setWindowTitle(Browser->documentTitle().isEmpty() ? url : Browser->documentTitle());
    centreOnWindow(this, parent);
}
