#pragma once

#include "updateprompts.h"

#include <QList>
#include <QStringList>

// Prompts for tests: records every call as one line and answers from a script (queued answers,
// then the default).
class ScriptedPrompts : public UpdatePrompts {
public:
    bool defaultAnswer = true;
    QList<bool> answers;                // yes/no and dialog answers, used first
    QList<std::optional<Login>> logins; // login answers, used first; then cancel
    QStringList calls;

    void showMessage(const QString &text, BoxKind) override { calls << "message:" + text; }
    bool askYesNo(const QString &text, BoxKind) override
    {
        calls << "yesno:" + text;
        return next();
    }
    std::optional<Login> askLogin(const QString &caption) override
    {
        calls << "login:" + caption;
        return logins.isEmpty() ? std::nullopt : logins.takeFirst();
    }
    void showHtmlDialog(const QString &url) override { calls << "html:" + url; }
    bool showWhatsNew(const WhatsNewDialog &d) override
    {
        calls << "whatsnew:" + d.caption + ":" + QString::fromUtf8(d.text);
        return next();
    }
    bool showLicence(const LicenceDialog &d) override
    {
        calls << "licence:" + d.caption + ":" + QString::fromUtf8(d.text);
        return next();
    }
    void openProgress() override { calls << "progress:open"; }
    void updateProgress(const QString &, const QString &, qint64, qint64) override {}
    void closeProgress() override { calls << "progress:close"; }

private:
    bool next() { return answers.isEmpty() ? defaultAnswer : answers.takeFirst(); }
};
