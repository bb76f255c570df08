/*
 * Carries the loaded device's choices to another device. run asks for a target among the MCU box's
 * named entries, and carryTo matches the name against that list. carryTo then hands the session's
 * tree, the document and an import request aimed at the matched entry to carryChoices. reportText
 * turns the returned report into the message box text, cut at ItemsShown lines per list, while the
 * box's detailed text holds every line. Both checks throw OrvexError before anything is loaded.
 */
#include "carrychoicescommand.h"

#include "Unit1.h"
#include "choicecarrier.h"
#include "configimportcommand.h"
#include "configtext.h"
#include "mcucombobox.h"
#include "orvexerror.h"

#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>
#include <limits>

namespace {

const QString Title = QStringLiteral("Carry Choices to Device");
constexpr qsizetype ItemsShown = 20;

QString assignment(const NamedChoice &choice)
{
    // Gives a line such as "setting = option", used for all three report lists.
    return choice.setting + QStringLiteral(" = ") + choice.option;
}

// Appends a titled list, at most `shown` of its lines and a count of the rest.
void appendList(QString &text, const QString &title, const QStringList &lines, qsizetype shown)
{
    if (lines.isEmpty())
        return;
    text += QStringLiteral("\n\n") + title;
    // Example: 25 lines with shown at 20 print 20 lines and then "... and 5 more."; with the
    // largest qsizetype as shown, every line prints and the count line never appears.
    for (qsizetype i = 0; i < lines.size() && i < shown; ++i)
        text += QLatin1Char('\n') + lines[i];
    if (lines.size() > shown)
        text += QStringLiteral("\n... and %1 more.").arg(lines.size() - shown);
}

} // namespace

QStringList CarryChoicesCommand::devices() const
{
    QStringList names;
    // Entries with empty text are left out, so the dialog offers only named devices.
    for (int i = 0; i < m_form.CPU_ComboBox->count(); ++i) {
        if (!m_form.CPU_ComboBox->itemText(i).isEmpty())
            names.append(m_form.CPU_ComboBox->itemText(i));
    }
    return names;
}

void CarryChoicesCommand::run()
{
    const QString from = m_form.document().loadedDevice();
    if (from.isEmpty())
        throw OrvexError(QStringLiteral("Load a device first; its choices are carried."));
    bool ok = false;
    const QStringList names = devices();
    // The loaded device is preselected when the list has it; indexOf gives -1 otherwise, which
    // becomes 0. The item box is editable, so a typed name must still pass carryTo's check.
    const QString device = QInputDialog::getItem(
        &m_form, Title, QStringLiteral("Carry the choices made for %1 to:").arg(from), names,
        static_cast<int>(std::max<qsizetype>(0, names.indexOf(from))), true, &ok);
    // A cancelled dialog or a blank answer returns with nothing changed.
    if (!ok || device.trimmed().isEmpty())
        return;
    const CarryReport report = carryTo(device.trimmed());
    if (report.device.isEmpty())
        return; // the load reported its own failure
    QMessageBox box(QMessageBox::Information, Title, reportText(from, report, ItemsShown),
                    QMessageBox::Ok, &m_form);
    // The largest qsizetype as the limit makes the detailed text list every line of every list.
    box.setDetailedText(reportText(from, report, std::numeric_limits<qsizetype>::max()));
    box.exec();
}

CarryReport CarryChoicesCommand::carryTo(const QString &device)
{
    // carryTo is public and can be called without run, so it checks for a loaded session itself.
    if (m_form.session().isEmpty())
        throw OrvexError(QStringLiteral("Load a device first; its choices are carried."));
    // Checked before anything changes: the window drops the loaded device to load another.
    QString entry;
    for (const QString &name : devices()) {
        // Both names are normalized before comparing, so the typed spelling may differ; the box's
        // own entry text is what gets loaded.
        if (normalizedDeviceName(name) == normalizedDeviceName(device)) {
            entry = name;
            break;
        }
    }
    if (entry.isEmpty())
        throw OrvexError(QStringLiteral("The device library has no device \"%1\".").arg(device));
    // The request comes from the import command, with its catalogue and load and choose callbacks;
    // only its device is replaced.
    ImportRequest request = ConfigImportCommand(m_form).request();
    request.device = entry;
    return carryChoices(m_form.session().tree(), m_form.document(), request);
}

QString CarryChoicesCommand::reportText(const QString &fromDevice, const CarryReport &report,
                                        qsizetype shown)
{
    // The total counts carried and lost choices only; settings in the unset list had no choice to
    // carry. Example: 8 carried and 2 lost read "Carried 8 of 10 choices".
    QString text = QStringLiteral("Carried %1 of %2 choices from %3 to %4.")
                       .arg(report.carried.size())
                       .arg(report.carried.size() + report.lost.size())
                       .arg(fromDevice, report.device);
    QStringList carried;
    for (const CarriedChoice &c : report.carried) {
        // A choice matched under a different setting or option name shows both sides, joined by
        // "as".
        const bool renamed = c.from.setting != c.to.setting || c.from.option != c.to.option;
        carried.append(renamed ? assignment(c.from) + QStringLiteral("  as  ") + assignment(c.to)
                               : assignment(c.to));
    }
    QStringList lost;
    for (const LostChoice &l : report.lost)
        lost.append(assignment(l.choice) + QStringLiteral(" - ") + l.reason);
    appendList(text, QStringLiteral("Carried:"), carried, shown);
    appendList(text, QStringLiteral("Not carried (%1 lacks them):").arg(report.device), lost,
               shown);
    appendList(text, QStringLiteral("Not set on %1:").arg(report.device), report.unset, shown);
    return text;
}
