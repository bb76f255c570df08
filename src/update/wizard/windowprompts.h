#pragma once

#include "updateprompts.h"

#include <QPointer>

class TProgressForm;
class QWidget;

// The update component's questions and windows as the desktop program shows them: message
// boxes, the login dialog, the HTML page, the what's-new and licence dialogs and the progress
// window, each modal over the window that is active when it opens.
class WindowPrompts : public UpdatePrompts {
public:
    WindowPrompts();
    ~WindowPrompts() override;

    void showMessage(const QString &text, BoxKind kind) override;
    bool askYesNo(const QString &text, BoxKind kind) override;
    std::optional<Login> askLogin(const QString &caption) override;
    void showHtmlDialog(const QString &url) override;
    bool showWhatsNew(const WhatsNewDialog &dialog) override;
    bool showLicence(const LicenceDialog &dialog) override;
    void openProgress() override;
    void updateProgress(const QString &caption, const QString &label, qint64 pos,
                        qint64 size) override;
    void closeProgress() override;
    void processEvents() override;

    TProgressForm *progressForm() const;

private:
    QPointer<TProgressForm> m_progress;
};
