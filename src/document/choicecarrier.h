#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ConfigDocument;
struct ImportRequest;
class Tree;

// One choice by the names the tree gives it: the setting and the option's name (the part of the
// option's text before " - ").
struct NamedChoice {
    QString setting;
    QString option;
};

// A choice the new device could not take, and why.
struct LostChoice {
    NamedChoice choice;
    QString reason;
};

// A choice that carried: as the old device named it and as the new one does (they differ where
// the new device spells the setting or option another way).
struct CarriedChoice {
    NamedChoice from;
    NamedChoice to;
};

// What carrying the choices of one device to another did.
struct CarryReport {
    QString device;               // the device the choices went to
    QList<CarriedChoice> carried; // chosen on the new device, in the old device's order
    QList<LostChoice> lost;       // the new device lacks the setting or the option
    QStringList unset;            // the new device's settings no choice reached, in tree order
};

// The options chosen in `tree`, in tree order.
QList<NamedChoice> chosenOptions(const Tree &tree);

// Loads `request.device` into `target` as an import does (through `request.loadDevice` and
// `request.chooseOnly` when the front end shows the device; the device stays when it is the loaded
// one) and chooses there exactly the options `source` has chosen, matched by setting and option
// name the way configuration text is (so a setting or value the new device knows by another name
// still carries). `source` may be `target`'s own tree. The report's device is empty when the
// front end's load failed; throws OrvexError when the device cannot be loaded otherwise.
CarryReport carryChoices(const Tree &source, ConfigDocument &target, const ImportRequest &request);
// The same into a document that shows nothing, replacing whatever it holds.
CarryReport carryChoices(const Tree &source, ConfigDocument &target, const QString &device);
