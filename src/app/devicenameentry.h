#pragma once

#include <QObject>
#include <QString>

class ConfigDocument;
class McuComboBox;
class QStatusBar;

// What the user enters in the MCU box, taken as the name of a device of the library: found
// whatever its letter case and with or without the "PIC" prefix, and then shown as the library
// spells it. A name the library lacks must not cost the work on the loaded device: that device
// and its choices stay, the box shows its name again, and the status bar says why until the next
// generation.
class DeviceNameEntry : public QObject {
    Q_OBJECT
public:
    DeviceNameEntry(McuComboBox *box, ConfigDocument *document, QStatusBar *statusBar);

    // Whether the box names a device of the library; if so, the box now shows its library name.
    bool accept();

    static QString notFoundMessage(const QString &typed);

private:
    McuComboBox *m_box;
    ConfigDocument *m_document;
    QStatusBar *m_statusBar;
    QString m_loaded; // the name the loaded device was loaded under
};
