#pragma once

#include "outputoptions.h"

class TForm1;
struct StyleAvailability;

// The output option controls of the options area, wired to the window's handlers: a radio's
// handler runs when it becomes checked, by the user or by the program, a check box's whenever its
// state changes. Keeps the controls that follow others in step: "Comments" and the comment column
// follow "Long Lines" and "Comments"; the dialect box shows while "Tessel3" is off, as only text
// without the BASIC block has assembler headers, and is enabled where the new style writes them;
// the style radios follow each device load.
class OutputOptionControls {
public:
    explicit OutputOptionControls(TForm1 &form);

    // What the controls' handlers do: each passes the control's state to the document, which
    // regenerates, and brings the controls that follow it into step.
    void chooseStyle(OutputStyle style);
    void chooseLongLines(bool longLines);
    void headersChanged();
    void tessel3Changed();
    void commentsChanged();
    void dialectChanged();

private:
    void syncCommentControls();
    void syncDialect();
    void showStyleAvailability(const StyleAvailability &style);

    TForm1 &m_form;
};
