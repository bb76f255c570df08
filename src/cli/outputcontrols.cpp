/*
 * Holds one device's output options and reruns generation into the editor and error panes whenever
 * a setter actually changes an option. The constructor points the session's generate and
 * style-availability callbacks at this object; those lambdas capture this, so they reach it only
 * while it lives. Each setter compares first and returns early on an unchanged value, so repeated
 * identical calls never regenerate.
 */
#include "outputcontrols.h"

#include "generator.h"

OutputControls::OutputControls(CliDevice &device, const QString &mcuName) : m_device(device)
{
    options.mcuName = mcuName;
    device.session.generate = [this] { regenerate(); };
    device.session.applyStyleAvailability = [this](const StyleAvailability &a) {
        setOldStyle(!a.newChecked);
    };
}

void OutputControls::regenerate()
{
    // The pane size is taken before generating so that the lines this run appends can be told
    // apart from earlier ones.
    errorsBeforeLastRun = errorPane.size();
    GenerateButtonClick(m_device.session.tree(), options, editor, errorPane);
}

void OutputControls::setOldStyle(bool old)
{
    if (options.oldStyle == old)
        return;
    options.oldStyle = old;
    regenerate();
}

void OutputControls::setLongLines(bool longLines)
{
    if (options.longLines == longLines)
        return;
    options.longLines = longLines;
    // Comments follow long lines inversely: turning long lines on turns comments off, and back.
    options.commentsEnabled = !longLines;
    regenerate();
}

void OutputControls::setCheckBox(bool OutputOptions::*box, bool checked)
{
    if (options.*box == checked)
        return;
    options.*box = checked;
    regenerate();
}

void OutputControls::setCommentColumn(int column)
{
    // Clamping happens before the comparison, so 120 becomes 80 and, if the column is already 80,
    // nothing regenerates.
    column = qBound(0, column, 80);
    if (options.commentColumn == column)
        return;
    options.commentColumn = column;
    regenerate();
}
