#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Everything the update component asks or shows the user. The component holds no widget: the
// desktop program answers with windows, the command-line front end on the terminal, tests from a
// script. Every call is modal: it returns when the user has answered.
class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;

    // The look of a message box; the text and the buttons are what counts, the icon follows this.
    enum class BoxKind { Information, Confirmation, Error };

    // A box with an OK button.
    virtual void showMessage(const QString &text, BoxKind kind) = 0;

    // A box with Yes and No buttons; true for Yes. Closing the box counts as No.
    virtual bool askYesNo(const QString &text, BoxKind kind) = 0;

    // The server login dialog ("&User name: ", "&Password:" shown as '*'); caption set by the
    // caller. Nothing when the user cancels.
    struct Login {
        QString userName;
        QString password;
    };
    virtual std::optional<Login> askLogin(const QString &caption) = 0;

    // The page at url as a modal dialog without an owner window.
    virtual void showHtmlDialog(const QString &url) = 0;

    // The built-in what's-new dialog: the text read-only (rich text when rtf), an OK and a Cancel
    // button. True for OK; Cancel or closing the dialog gives false.
    struct WhatsNewDialog {
        QByteArray text;
        bool rtf = false;
        QString caption = QStringLiteral("What's new");
        QString okButton = QStringLiteral("Ok");
        QString cancelButton = QStringLiteral("Cancel");
    };
    virtual bool showWhatsNew(const WhatsNewDialog &dialog) = 0;

    // The built-in licence dialog: the text read-only, the radio buttons accept/notaccept (the
    // second one checked initially) and an OK button. True when "accept" is checked at the end.
    struct LicenceDialog {
        QByteArray text;
        bool rtf = false;
        QString caption;
        QString okButton = QStringLiteral("Ok");
        QString acceptButton = QStringLiteral("I accept");
        QString notAcceptButton = QStringLiteral("I do not accept");
    };
    virtual bool showLicence(const LicenceDialog &dialog) = 0;

    // The component's own download progress window (caption "Downloading...", a label and a bar).
    // open/close bracket one download; update may be called many times in between.
    virtual void openProgress() = 0;
    virtual void updateProgress(const QString &caption, const QString &label, qint64 pos,
                                qint64 size) = 0;
    virtual void closeProgress() = 0;

    // Called once per downloaded or copied block so that a window can process its events (and a
    // Cancel button can take effect at the next block). Nothing to do without windows.
    virtual void processEvents() {}
};
