#include "configimportcommand.h"

#include "Unit1.h"
#include "configimport.h"
#include "filesystempath.h"
#include "mcucombobox.h"
#include "orvexerror.h"
#include "textfile.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

const QString Title = QStringLiteral("Import Configuration");
constexpr qsizetype ItemsShown = 20;

QString itemLine(const UnmatchedItem &item)
{
    return QStringLiteral("Line %1: %2 - %3").arg(item.line).arg(item.text, item.reason);
}

} // namespace

QString ConfigImportCommand::fileFilters()
{
    return QStringLiteral("Configuration text (*.asm *.inc *.bas *.pbp *.txt);;"
                          "Assembler source (*.asm *.inc);;BASIC program (*.bas *.pbp);;"
                          "Text files (*.txt);;Firmware (*.hex);;All files (*)");
}

void ConfigImportCommand::importFromFile()
{
    const QString path = QFileDialog::getOpenFileName(&m_form, Title, QString(), fileFilters());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwCannotOpenFile(path, file.errorString());
    const QByteArray bytes = file.readAll();
    showReport(looksLikeIntelHex(bytes) ? importHex(bytes) : importText(TextFile::decode(bytes)));
}

QString ConfigImportCommand::importHex(const QByteArray &bytes)
{
    // Read before anything changes, so that a damaged file leaves the choices as they are.
    const IntelHex hex = IntelHex::read(bytes);
    if (m_form.session().isEmpty())
        throw OrvexError(
            QStringLiteral("The text names no device. Choose the device in the MCU box first."));
    const QString device = m_form.CPU_ComboBox->currentText();
    if (!holdsConfigWords(hex, m_form.session().words(), device))
        throw OrvexError(QStringLiteral("No configuration text found."));
    return applyMatch(matchIntelHex(hex, m_form.session().tree(), m_form.session().words(), device),
                      device);
}

void ConfigImportCommand::importFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        throw OrvexError(QStringLiteral("The clipboard holds no text to import."));
    showReport(importText(text));
}

QString ConfigImportCommand::importText(const QString &text)
{
    const ConfigTextReading reading = readConfigText(text);
    if (!hasConfigText(reading))
        throw OrvexError(QStringLiteral("No configuration text found."));
    QStringList catalogue;
    for (int i = 0; i < m_form.CPU_ComboBox->count(); ++i)
        catalogue.append(m_form.CPU_ComboBox->itemText(i));
    const QString named = deviceNamedIn(reading, catalogue);
    const QString loaded =
        m_form.session().isEmpty() ? QString() : m_form.CPU_ComboBox->currentText();

    if (named.isEmpty() && loaded.isEmpty())
        throw OrvexError(
            QStringLiteral("The text names no device. Choose the device in the MCU box first."));
    if (!named.isEmpty() && normalizedDeviceName(named) != normalizedDeviceName(loaded)) {
        if (!m_form.document().deviceExists(named))
            throw OrvexError(
                QStringLiteral("The text is for device %1, which is not in the device library.")
                    .arg(reading.devices.first().name));
        m_form.CPU_ComboBox->setEditText(named);
        m_form.SelectingMCU = true;
        m_form.CPU_ComboBoxKeyDown(Qt::Key_Return);
        if (m_form.session().isEmpty())
            return {};
    }

    const QString device = m_form.CPU_ComboBox->currentText();
    return applyMatch(
        matchConfigText(reading, m_form.session().tree(), device, m_form.session().words()),
        device);
}

QString ConfigImportCommand::applyMatch(const ConfigTextMatch &match, const QString &device)
{
    QList<TreeNode *> options;
    for (const MatchedChoice &choice : match.choices + match.implied)
        options.append(choice.option);
    m_form.chooseOnly(options);

    QString report =
        match.choices.size() == 1
            ? QStringLiteral("Took 1 setting for %1.").arg(device)
            : QStringLiteral("Took %1 settings for %2.").arg(match.choices.size()).arg(device);
    if (!match.unmatched.isEmpty()) {
        report += QStringLiteral("\n\nNot taken:");
        for (qsizetype i = 0; i < match.unmatched.size() && i < ItemsShown; ++i)
            report += QLatin1Char('\n') + itemLine(match.unmatched[i]);
        if (match.unmatched.size() > ItemsShown)
            report += QStringLiteral("\n... and %1 more.").arg(match.unmatched.size() - ItemsShown);
    }
    return report;
}

void ConfigImportCommand::showReport(const QString &report)
{
    if (!report.isEmpty())
        QMessageBox::information(&m_form, Title, report);
}
