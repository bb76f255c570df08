#include "configimportcommand.h"

#include "Unit1.h"
#include "configdocument.h"
#include "mcucombobox.h"
#include "orvexerror.h"
#include "pickedfile.h"

#include <QClipboard>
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
    return QStringLiteral("Configuration text (*.asm *.inc *.bas *.pbp *.c *.h *.txt);;"
                          "Assembler source (*.asm *.inc);;BASIC program (*.bas *.pbp);;"
                          "C source (*.c *.h);;Text files (*.txt);;Firmware (*.hex);;"
                          "All files (*)");
}

void ConfigImportCommand::importFromFile()
{
    const std::optional<PickedFile> file = PickedFile::pick(&m_form, Title, fileFilters());
    if (file)
        showReport(report(m_form.document().importFile(file->bytes, request())));
}

void ConfigImportCommand::importFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        throw OrvexError(QStringLiteral("The clipboard holds no text to import."));
    showReport(report(m_form.document().importText(text, request())));
}

ImportRequest ConfigImportCommand::request()
{
    ImportRequest request;
    for (int i = 0; i < m_form.CPU_ComboBox->count(); ++i)
        request.catalogue.append(m_form.CPU_ComboBox->itemText(i));
    // Another device comes in as when it is picked in the MCU box: the box shows its name, the
    // old device goes and the new one loads.
    // The request may outlive this command; it holds on to the window only.
    TForm1 *form = &m_form;
    request.loadDevice = [form](const QString &device) {
        // A name the library lacks leaves the loaded device in place: only a load that happened
        // counts, and each load announces the styles of its device.
        bool loaded = false;
        const QMetaObject::Connection watch =
            QObject::connect(&form->document(), &ConfigDocument::styleAvailabilityChanged,
                             [&loaded] { loaded = true; });
        form->CPU_ComboBox->setEditText(device);
        form->SelectingMCU = false;
        form->CPU_ComboBoxChange();
        QObject::disconnect(watch);
        return loaded && !form->session().isEmpty();
    };
    request.chooseOnly = [form](const QList<TreeNode *> &options) { form->chooseOnly(options); };
    return request;
}

QString ConfigImportCommand::report(const ConfigImport &imported)
{
    if (imported.device.isEmpty())
        return {};
    const ConfigTextMatch &match = imported.match;
    const QString &device = imported.device;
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
