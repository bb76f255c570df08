#pragma once

#include "updateprompts.h"

#include <functional>

// Prompts for a terminal or a script: nothing is asked interactively. Each question and each box
// is written as one line (with the answer given, where there is one) and answered with the fixed
// answer: yes means Yes, OK and accept; no means No, Cancel and do not accept.
class ConsoleUpdatePrompts : public UpdatePrompts {
public:
    // write receives each line without its line end.
    ConsoleUpdatePrompts(bool answer, std::function<void(const QString &)> write);

    void showMessage(const QString &text, BoxKind kind) override;
    bool askYesNo(const QString &text, BoxKind kind) override;
    std::optional<Login> askLogin(const QString &caption) override;
    void showHtmlDialog(const QString &url) override;
    bool showWhatsNew(const WhatsNewDialog &dialog) override;
    bool showLicence(const LicenceDialog &dialog) override;
    void openProgress() override {}
    void updateProgress(const QString &, const QString &, qint64, qint64) override {}
    void closeProgress() override {}

private:
    QString answerText() const;

    bool m_answer;
    std::function<void(const QString &)> m_write;
};
