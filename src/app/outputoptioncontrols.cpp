/*
 * Wires the form's output controls to the TForm1 handlers. The methods here pass each control's
 * state to the form's document and then bring the dependent controls into step. A change in the
 * document's style availability moves the style radios' check to the current style and updates
 * which radios are enabled.
 */
#include "outputoptioncontrols.h"

#include "Unit1.h"

OutputOptionControls::OutputOptionControls(TForm1 &form) : m_form(form)
{
    // Only the radio turning on runs its handler; the one turning off in the same switch is
    // ignored.
    const auto onChecked = [&form](QRadioButton *radio, void (TForm1::*handler)()) {
        // The form is the context, so each connection ends with the form.
        QObject::connect(radio, &QRadioButton::toggled, &form, [&form, handler](bool on) {
            if (on)
                (form.*handler)();
        });
    };
    onChecked(form.OldStyleRadio, &TForm1::OldStyleRadioClick);
    onChecked(form.NewStyleRadio, &TForm1::NewStyleRadioClick);
    onChecked(form.CStyleRadio, &TForm1::CStyleRadioClick);
    onChecked(form.LongLinesRadio, &TForm1::LongLinesRadioClick);
    onChecked(form.OnePerLineRadio, &TForm1::OnePerLineRadioClick);
    // Check boxes run their handler on both states, unlike the radios.
    QObject::connect(form.HeaderCheckBox, &QCheckBox::toggled, &form, &TForm1::HeaderCheckBoxClick);
    QObject::connect(form.Tessel3_CheckBox, &QCheckBox::toggled, &form,
                     &TForm1::Tessel3_CheckBoxClick);
    QObject::connect(form.Verify_CheckBox, &QCheckBox::toggled, &form,
                     &TForm1::Verify_CheckBoxClick);
    QObject::connect(form.CommentsCheckBox, &QCheckBox::toggled, &form,
                     &TForm1::CommentsCheckBoxClick);
    QObject::connect(form.CommentColumn, &QSpinBox::valueChanged, &form,
                     &TForm1::CommentColumnChange);
    QObject::connect(form.DialectComboBox, &QComboBox::currentIndexChanged, &form,
                     &TForm1::DialectComboBoxChange);
    // This captures `this` but has the form as its context, so the connection lasts as long as the
    // form and not as long as this object.
    QObject::connect(&form.document(), &ConfigDocument::styleAvailabilityChanged, &form,
                     [this](const StyleAvailability &style) { showStyleAvailability(style); });
}

void OutputOptionControls::chooseStyle(OutputStyle style)
{
    m_form.document().setStyle(style);
    // The dialect box is enabled only under the new style, so a style change resyncs it.
    syncDialect();
}

void OutputOptionControls::chooseLongLines(bool longLines)
{
    m_form.document().setLongLines(longLines);
    // Long lines decide whether comments can be enabled.
    syncCommentControls();
}

void OutputOptionControls::headersChanged()
{
    m_form.document().setHeaders(m_form.HeaderCheckBox->isChecked());
    syncDialect();
}

void OutputOptionControls::tessel3Changed()
{
    m_form.document().setTessel3(m_form.Tessel3_CheckBox->isChecked());
    syncDialect();
}

void OutputOptionControls::commentsChanged()
{
    m_form.document().setComments(m_form.CommentsCheckBox->isChecked());
    syncCommentControls();
}

void OutputOptionControls::dialectChanged()
{
    // Index 1 is PIC-AS; every other index, including -1 for no selection, gives MPASM.
    m_form.document().setDialect(m_form.DialectComboBox->currentIndex() == 1
                                     ? AssemblerDialect::PicAs
                                     : AssemblerDialect::Mpasm);
}

void OutputOptionControls::syncCommentControls()
{
    m_form.CommentsCheckBox->setEnabled(m_form.outputOptions().commentsEnabled);
    m_form.CommentColumn->setEnabled(m_form.document().commentColumnEnabled());
}

void OutputOptionControls::syncDialect()
{
    const OutputOptions &options = m_form.outputOptions();
    // Hidden while Tessel3 is on; enabled only for the new style with headers.
    m_form.DialectComboBox->setVisible(!options.tessel3);
    m_form.DialectComboBox->setEnabled(options.style == OutputStyle::New && options.headers);
}

// The document has picked the style the device allows, keeping C where the new style is there.
void OutputOptionControls::showStyleAvailability(const StyleAvailability &style)
{
    // Checking a radio that is not yet checked emits toggled, so its handler runs just as it would
    // for a click.
    switch (m_form.outputOptions().style) {
    case OutputStyle::Old:
        m_form.OldStyleRadio->setChecked(true);
        break;
    case OutputStyle::New:
        m_form.NewStyleRadio->setChecked(true);
        break;
    case OutputStyle::C:
        m_form.CStyleRadio->setChecked(true);
        break;
    }
    m_form.NewStyleRadio->setEnabled(style.newEnabled);
    // The C radio is enabled by the same flag as the new style.
    m_form.CStyleRadio->setEnabled(style.newEnabled);
    m_form.OldStyleRadio->setEnabled(style.oldEnabled);
}
