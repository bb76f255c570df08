/*
 * Answers every update prompt with one fixed yes or no and reports each through the write callback
 * as a single prefixed line: message, error, question, login or page. Box texts with line breaks
 * are flattened by oneLine, so a script reading the output gets one line per prompt. The progress
 * calls write nothing.
 */
#include "consoleupdateprompts.h"

namespace {

// Line breaks of a box text (CR, from "\n" in the control file) shown as the two characters.
QString oneLine(QString text)
{
    // CRLF is replaced first so that it becomes one \n, not two; lone CR and LF follow.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

} // namespace

ConsoleUpdatePrompts::ConsoleUpdatePrompts(bool answer, std::function<void(const QString &)> write)
    : m_answer(answer), m_write(std::move(write))
{
}

QString ConsoleUpdatePrompts::answerText() const
{
    return m_answer ? QStringLiteral("yes") : QStringLiteral("no");
}

void ConsoleUpdatePrompts::showMessage(const QString &text, BoxKind kind)
{
    // Only BoxKind::Error gets the "error: " prefix; every other kind is written as a message.
    m_write((kind == BoxKind::Error ? QStringLiteral("error: ") : QStringLiteral("message: ")) + oneLine(text));
}

bool ConsoleUpdatePrompts::askYesNo(const QString &text, BoxKind)
{
    m_write(QStringLiteral("question: ") + oneLine(text) + QStringLiteral(" -> ") + answerText());
    return m_answer;
}

std::optional<UpdatePrompts::Login> ConsoleUpdatePrompts::askLogin(const QString &caption)
{
    // There is no one to type a name and password: the login is cancelled.
    m_write(QStringLiteral("login: ") + caption + QStringLiteral(" -> cancel"));
    // Cancelled even when the fixed answer is yes.
    return std::nullopt;
}

void ConsoleUpdatePrompts::showHtmlDialog(const QString &url)
{
    m_write(QStringLiteral("page: ") + url);
}

bool ConsoleUpdatePrompts::showWhatsNew(const WhatsNewDialog &dialog)
{
    // The dialog's text is not written, only its size, e.g. "question: What's new (1200 bytes) ->
    // yes".
    m_write(QStringLiteral("question: ") + oneLine(dialog.caption) + QStringLiteral(" (") + QString::number(dialog.text.size())
            + QStringLiteral(" bytes) -> ") + answerText());
    return m_answer;
}

bool ConsoleUpdatePrompts::showLicence(const LicenceDialog &dialog)
{
    m_write(QStringLiteral("question: ") + oneLine(dialog.caption) + QStringLiteral(" (") + QString::number(dialog.text.size())
            + QStringLiteral(" bytes) -> ") + (m_answer ? dialog.acceptButton : dialog.notAcceptButton));
    return m_answer;
}
