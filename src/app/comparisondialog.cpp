/*
 * Builds the comparison dialog and keeps it in step with the current choices. refresh recomputes
 * the Comparison of the source's current configuration against the file's one. It refills both
 * lists, the summary and the unread note, and restores the selected row by position. Take, Enter
 * or a double click call takeSelected, which passes the selected row's file choice to the source's
 * take callback and then refreshes, so the lists show what still differs. syncTakeButton enables
 * Take only for a row whose file choice canTake accepts, and takeSelected relies on that state as
 * its guard.
 */
#include "comparisondialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString hex(quint32 value, int digits)
{
    // Example: hex(0x3F, 4) gives "0x003F"; the digits are upper-cased before the lowercase "0x"
    // is prepended.
    return QLatin1String("0x") +
           QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// A flat list: no expand decorations, columns sized to their contents, and the last column taking
// the rest of the width.
QTreeWidget *makeList(const QStringList &columns, const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    return list;
}

} // namespace

ComparisonDialog::ComparisonDialog(Source source, QWidget *parent)
    : QDialog(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("ComparisonDialog"));
    setWindowTitle(QStringLiteral("Compare With"));
    auto *layout = new QVBoxLayout(this);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setWordWrap(true);
    layout->addWidget(SummaryLabel);
    SettingsList =
        makeList({QStringLiteral("Setting"), QStringLiteral("Current"), QStringLiteral("File")},
                 "SettingsList", this);
    // Stretch factors 3 and 2 share spare height between the settings and words lists in that
    // ratio.
    layout->addWidget(SettingsList, 3);
    WordsLabel = new QLabel(QStringLiteral("Words that differ:"), this);
    layout->addWidget(WordsLabel);
    WordsList = makeList({QStringLiteral("Word"), QStringLiteral("Address"),
                          QStringLiteral("Current"), QStringLiteral("File")},
                         "WordsList", this);
    layout->addWidget(WordsList, 2);
    UnreadLabel = new QLabel(this);
    UnreadLabel->setWordWrap(true);
    UnreadLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(UnreadLabel);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    TakeButton = buttons->addButton(QStringLiteral("&Take"), QDialogButtonBox::ActionRole);
    TakeButton->setObjectName(QStringLiteral("TakeButton"));
    TakeButton->setToolTip(QStringLiteral("Choose the file's option for the selected setting"));
    // Enter in the list takes the row; it never closes the dialog.
    TakeButton->setDefault(true);
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TakeButton, &QPushButton::clicked, this, &ComparisonDialog::takeSelected);
    // A double click goes through the same enabled-button guard in takeSelected as the Take
    // button.
    connect(SettingsList, &QTreeWidget::itemDoubleClicked, this, &ComparisonDialog::takeSelected);
    connect(SettingsList, &QTreeWidget::currentItemChanged, this,
            &ComparisonDialog::syncTakeButton);
    resize(560, 420);
    refresh();
}

void ComparisonDialog::refresh()
{
    // The current configuration is fetched anew on each refresh, because a take changes the
    // current choices.
    const Configuration ours = m_source.current();
    m_comparison = Comparison::of(ours, m_source.theirs);
    // The row is read before clear, which leaves no current item; with nothing selected the row is
    // -1.
    const int row = SettingsList->currentIndex().row();
    SettingsList->clear();
    for (const SettingDifference &d : m_comparison.settings()) {
        auto *item = new QTreeWidgetItem(SettingsList, {d.setting, d.ourOption, d.theirOption});
        // The tooltip sits on the File column of rows whose option the tree cannot supply; Take
        // stays disabled for them.
        if (!m_source.canTake(d.theirs))
            item->setToolTip(2, QStringLiteral("No option of the device has these bits."));
    }
    WordsList->clear();
    for (const WordDifference &d : m_comparison.words()) {
        // Whole words, as the words line and the firmware file have them; they differ in the
        // implemented bits.
        const ConfigWord &word = ours.words().words()[d.word];
        // Digits grow until the word's bits fit. Example: mask | default 0x3FFF gives 0x3F after
        // shifting by 8 and 0x3 after 12, and 0 after 16, so 4 digits. The cap of 8 covers a
        // 32-bit word.
        int digits = 2;
        while (digits < 8 && ((word.mask | word.defaultValue) >> (4 * digits)) != 0)
            ++digits;
        auto *item = new QTreeWidgetItem(
            WordsList, {d.name, hex(d.address, 4), hex(ours.values()[d.word], digits),
                        hex(m_source.theirs.values()[d.word], digits)});
        item->setToolTip(
            0,
            QStringLiteral("Implemented bits that differ: %1").arg(hex(d.ours ^ d.theirs, digits)));
    }
    const qsizetype settings = m_comparison.settings().size();
    if (m_comparison.isSame())
        // Lines that could not be read may hold a difference.
        SummaryLabel->setText(
            (m_source.unread.isEmpty()
                 ? QStringLiteral("%1 and the current choices are the same configuration.")
                 : QStringLiteral("%1 and the current choices are the same configuration in what "
                                  "could be read."))
                .arg(m_source.fileName));
    else
        SummaryLabel->setText(
            settings == 1 ? QStringLiteral("%1 differs from the current choices in 1 setting.")
                                .arg(m_source.fileName)
                          : QStringLiteral("%1 differs from the current choices in %2 settings.")
                                .arg(m_source.fileName)
                                .arg(settings));
    // The words section is shown only when some word differs.
    WordsLabel->setVisible(!m_comparison.words().isEmpty());
    WordsList->setVisible(!m_comparison.words().isEmpty());
    UnreadLabel->setVisible(!m_source.unread.isEmpty());
    // The note text is set even while hidden, so it is current when it next shows.
    UnreadLabel->setText(QStringLiteral("Not read from the file, so not compared:\n") +
                         m_source.unread.join(QLatin1Char('\n')));
    // The old position is kept within range: row 4 in a list now 3 rows long becomes row 2, and -1
    // becomes row 0.
    if (SettingsList->topLevelItemCount() > 0)
        SettingsList->setCurrentItem(
            SettingsList->topLevelItem(std::clamp(row, 0, SettingsList->topLevelItemCount() - 1)));
    syncTakeButton();
}

void ComparisonDialog::syncTakeButton()
{
    // -1 when no row is current.
    const int row = SettingsList->currentItem()
                        ? SettingsList->indexOfTopLevelItem(SettingsList->currentItem())
                        : -1;
    // List rows are created in the order of settings(), so a row index picks its difference
    // directly.
    TakeButton->setEnabled(row >= 0 && row < m_comparison.settings().size() &&
                           m_source.canTake(m_comparison.settings()[row].theirs));
}

void ComparisonDialog::takeSelected()
{
    // A disabled button means no valid row or no option to take, so the row below is valid
    // whenever this passes.
    if (!TakeButton->isEnabled())
        return;
    const int row = SettingsList->indexOfTopLevelItem(SettingsList->currentItem());
    m_source.take(m_comparison.settings()[row].theirs);
    refresh();
}
