#include "comparecommand.h"

#include "Unit1.h"
#include "comparisondialog.h"
#include "configimportcommand.h"
#include "configurationfile.h"
#include "configwordlink.h"
#include "intelhex.h"
#include "orvexerror.h"
#include "pickedfile.h"
#include "textfile.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {

const QString Title = QStringLiteral("Compare With");
constexpr qsizetype ItemsShown = 20;

// A text that names a device says whose configuration it is; read into the loaded device it would
// compare settings of two different chips.
void checkDevice(const QByteArray &bytes, const QString &fileName, const QString &device)
{
    if (looksLikeIntelHex(bytes))
        return;
    for (const DeviceMention &mention : readConfigText(TextFile::decode(bytes)).devices) {
        if (normalizedDeviceName(mention.name) != normalizedDeviceName(device))
            throw OrvexError(QStringLiteral("%1 is a configuration of %2, not of %3")
                                 .arg(fileName, mention.name, device));
    }
}

} // namespace

QString CompareCommand::fileFilters()
{
    return QStringLiteral("Configuration text and firmware "
                          "(*.asm *.inc *.bas *.pbp *.c *.h *.txt *.hex);;") +
           ConfigImportCommand::fileFilters();
}

void CompareCommand::compareWithFile()
{
    if (m_form.session().isEmpty())
        return;
    if (const std::optional<PickedFile> file = PickedFile::pick(&m_form, Title, fileFilters()))
        compare(QFileInfo(file->path).fileName(), file->bytes);
}

void CompareCommand::compare(const QString &fileName, const QByteArray &bytes)
{
    ConfigDocument &document = m_form.document();
    const QString device = document.loadedDevice();
    if (device.isEmpty())
        return;
    checkDevice(bytes, fileName, device);
    // The file goes into a document of its own: the window's choices stay as they are.
    ConfigDocument scratch(document.dataFolder());
    scratch.setPackFolders(m_form.session().packFolders());
    ImportRequest request;
    request.device = device;
    const ConfigurationFile file = readConfigurationFile(bytes, scratch, request);

    QStringList unread;
    for (const UnmatchedItem &item : file.unmatched) {
        // User ID locations are no part of the configuration.
        if (item.problem != ConfigTextProblem::IdLocation)
            unread.append(
                QStringLiteral("Line %1: %2 - %3").arg(item.line).arg(item.text, item.reason));
    }
    if (unread.size() > ItemsShown) {
        const qsizetype more = unread.size() - ItemsShown;
        unread.resize(ItemsShown);
        unread.append(QStringLiteral("... and %1 more.").arg(more));
    }

    TForm1 *form = &m_form;
    auto current = [form, device] { return Configuration::ofSession(device, form->session()); };
    if (Comparison::of(current(), file.configuration).isSame() && unread.isEmpty()) {
        QMessageBox::information(
            &m_form, Title,
            QStringLiteral("%1 holds the same configuration as the current choices.")
                .arg(fileName));
        return;
    }
    auto optionNode = [form](const ConfigChoice &choice) -> TreeNode * {
        if (choice.option < 0)
            return nullptr;
        return treeOption(form->session().tree(), form->session().words(), choice);
    };
    ComparisonDialog dialog(
        {fileName, unread, file.configuration, current,
         [optionNode](const ConfigChoice &choice) { return optionNode(choice) != nullptr; },
         [form, optionNode](const ConfigChoice &choice) {
             // As a click on the option in the tree and Select: the node becomes the selected one
             // and is chosen.
             if (TreeNode *node = optionNode(choice)) {
                 form->session().setSelectedNode(node);
                 form->TreeView1->syncSelection();
                 form->UseThisOption1Click();
             }
         }},
        &m_form);
    dialog.exec();
}
