#pragma once

#include <QString>
#include <QStringList>

class TForm1;
struct CarryReport;

// File > Carry Choices to Device: loads another device in place of the loaded one, as picking it
// in the MCU box would, chooses there what was chosen here, matched by setting and option name,
// and reports per setting what carried, what the new device lacks and what it has that no choice
// reached.
class CarryChoicesCommand {
public:
    explicit CarryChoicesCommand(TForm1 &form) : m_form(form) {}

    // Asks for the device; a cancelled dialog does nothing.
    void run();
    // Throws OrvexError, with nothing changed, while no device is loaded or when `device` is not
    // in the MCU box's list (spelled with or without "PIC", in any case).
    CarryReport carryTo(const QString &device);

    // The report box's text: a summary line, then the three lists, each cut after `shown` lines.
    static QString reportText(const QString &fromDevice, const CarryReport &report,
                              qsizetype shown);

private:
    QStringList devices() const;

    TForm1 &m_form;
};
