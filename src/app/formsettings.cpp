/*
 * Creates the window's two TPropsManager objects, each bound to the form, a store key and a list
 * of property names, and drives their loading and saving. restore reads the store once and gives
 * the same data to both managers. createKeys and save reach the store through TPropsManager
 * itself.
 */
#include "formsettings.h"

#include "propsmanager.h"
#include "registrystore.h"

#include <QWidget>

namespace {

// Sets a manager's object name, form, store key and property list in one place, so both members
// are built the same way.
TPropsManager *manager(QWidget *form, const char *name, const QString &section,
                       const QStringList &properties)
{
    auto *manager = new TPropsManager(form);
    manager->setObjectName(QString::fromLatin1(name));
    manager->Template = form;
    manager->IniSection = section;
    manager->Properties = properties;
    return manager;
}

} // namespace

FormSettings::FormSettings(QWidget *form)
    : PropsManager1(manager(form, "PropsManager1", QStringLiteral("Software\\Tarnwell\\Orvex"),
                            {
                                QStringLiteral("Panel1.Width"),
                                QStringLiteral("Splitter1.left"),
                                QStringLiteral("Tessel3_CheckBox.Checked"),
                                QStringLiteral("CommentsCheckBox.Checked"),
                                QStringLiteral("CommentColumn.Value"),
                                QStringLiteral("HeaderCheckBox.Checked"),
                                QStringLiteral("Verify_CheckBox.Checked"),
                                QStringLiteral("WindowState"),
                                QStringLiteral("CPU_ComboBox.Text"),
                                // Later options go after the design's list, which they leave as
                                // it is.
                                QStringLiteral("CStyleRadio.Checked"),
                                QStringLiteral("DialectComboBox.Text"),
                            })),
      PropsManager2(manager(form, "PropsManager2",
                            QStringLiteral("Software\\Tarnwell\\Orvex\\Window"),
                            {QStringLiteral("top"), QStringLiteral("left"),
                             QStringLiteral("height"), QStringLiteral("width"), QString()}))
{
}

bool FormSettings::restore()
{
    const RegistryData stored = RegistryStore().load();
    // Both loads are kept in locals before the &&, so the main settings still load when the window
    // key is missing.
    const bool windowKey = PropsManager2->LoadProps(stored);
    const bool mainKey = PropsManager1->LoadProps(stored);
    return windowKey && mainKey;
}

void FormSettings::createKeys()
{
    // One call takes both sections, the window key first, in the same order that restore loads
    // them.
    TPropsManager::CreateKeys({PropsManager2->IniSection, PropsManager1->IniSection});
}

void FormSettings::save(bool normalState)
{
    PropsManager1->SaveProps();
    if (normalState)
        PropsManager2->SaveProps();
}
