#pragma once

#include <QString>

// The update component's string table by message number; empty for a number without text.
QString updateMessageText(int number);
// The text with arg as its only "%s" value; a text without "%s" ignores arg.
QString formatUpdateMessage(int number, const QString &arg);
