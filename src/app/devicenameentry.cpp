#include "devicenameentry.h"

#include "configdocument.h"
#include "mcucombobox.h"

#include <QLineEdit>
#include <QStatusBar>

DeviceNameEntry::DeviceNameEntry(McuComboBox *box, ConfigDocument *document, QStatusBar *statusBar)
    : m_box(box), m_document(document), m_statusBar(statusBar)
{
    connect(document, &ConfigDocument::generated, statusBar, &QStatusBar::clearMessage);
    // Every load announces the styles its device allows, under the name it was loaded by.
    connect(document, &ConfigDocument::styleAvailabilityChanged, this,
            [this] { m_loaded = m_document->loadedDevice(); });
}

QString DeviceNameEntry::notFoundMessage(const QString &typed)
{
    return QStringLiteral("No device \"%1\" in the device library.").arg(typed);
}

bool DeviceNameEntry::accept()
{
    const QString typed = m_box->currentText();
    QStringList catalogue;
    for (int i = 0; i < m_box->count(); ++i)
        catalogue.append(m_box->itemText(i));
    const QString name = m_document->deviceNamed(typed, catalogue);
    if (!name.isEmpty()) {
        if (name != typed)
            m_box->setEditText(name);
        m_statusBar->clearMessage();
        return true;
    }
    // The header lines take the box's name: it goes back to the loaded device's.
    if (!m_document->session().isEmpty())
        m_box->setEditText(m_loaded);
    m_box->lineEdit()->selectAll();
    m_statusBar->showMessage(notFoundMessage(typed.trimmed()));
    return false;
}
