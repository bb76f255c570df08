#pragma once

#include <QString>

// The output style radios: old-style __CONFIG, new-style CONFIG, or #pragma config lines for C.
enum class OutputStyle { New, Old, C };

// Whom the new-style lines are written for when they stand alone ("Headers" on, "Tessel3" off):
// MPASM, whose lines go into the device's include file, or pic-as, whose source names its
// processor and includes the compiler's header itself.
enum class AssemblerDialect { Mpasm, PicAs };

// The output option controls of the main window as generation reads them, with their design
// defaults.
struct OutputOptions {
    bool headers = true;         // "Headers"
    bool tessel3 = true;         // "Tessel3"
    bool verifyMcu = true;       // "Verify MCU"
    bool comments = true;        // "Comments" checked
    bool commentsEnabled = true; // "Comments" enabled (disabled in "Long Lines" mode)
    int commentColumn = 30;      // 0 ... 80
    OutputStyle style = OutputStyle::New;
    AssemblerDialect dialect = AssemblerDialect::Mpasm;
    bool longLines = false;      // "Long Lines" checked, otherwise "1 per Line"
    QString mcuName;             // the MCU box's text, verbatim
};
