#pragma once

#include "configwords.h"

#include <QList>
#include <QString>

// How much a finding matters: an error is a combination the device's maker declares illegal;
// a warning changes how the circuit or the workflow behaves in a way people trip over; a note
// is worth knowing.
enum class Severity { Note, Warning, Error };

// "note", "warning", "error": the words the advice table and orvex-cli's lines use.
QString severityName(Severity severity);

// One piece of advice about a configuration.
struct Finding {
    Severity severity = Severity::Note;
    QString setting; // "LVP"; for an illegal combination every setting it spans ("PWRTE,BOREN")
    QString option;  // the option(s) the setting(s) hold, in the same order ("ON" / "OFF,EN")
    QString sentence;
    // The options the finding is about, so a view can mark them; a setting whose field holds a
    // value no option has appears with option -1.
    QList<ConfigChoice> choices;
};

bool hasErrors(const QList<Finding> &findings);
