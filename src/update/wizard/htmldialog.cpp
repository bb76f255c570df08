#include "htmldialog.h"

#include "dialogplacement.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {
// A notice page is a few kilobytes; anything far larger is not one.
constexpr qint64 maxPageBytes = 4 * 1024 * 1024;
constexpr int transferTimeoutMs = 20000;
} // namespace

QVariant PageOnlyBrowser::loadResource(int, const QUrl &name)
{
    refusedResources.append(name);
    return {};
}

QByteArray HtmlDialog::fetch(const QUrl &url, QString *error)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == QLatin1String("file")) {
        QFile file(url.isLocalFile() ? url.toLocalFile() : url.toString());
        if (!file.open(QIODevice::ReadOnly)) {
            *error = file.errorString();
            return {};
        }
        return file.read(maxPageBytes);
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        *error = QStringLiteral("Unsupported address: ") + url.toString();
        return {};
    }
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = network.get(request);
    QByteArray page;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        page += reply->readAll();
        if (page.size() > maxPageBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    page += reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        *error = reply->errorString();
        page.clear();
    }
    reply->deleteLater();
    return page;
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
    if (page.isEmpty() && !error.isEmpty()) {
        Browser->setPlainText(QStringLiteral("The page could not be loaded.\n") + url +
                              QStringLiteral("\n") + error);
    } else {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(page);
        Browser->setHtml(decoder.isValid() ? QString(decoder.decode(page)) : QString::fromUtf8(page));
    }
    setWindowTitle(Browser->documentTitle().isEmpty() ? url : Browser->documentTitle());
    centreOnWindow(this, parent);
}
