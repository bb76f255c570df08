#pragma once

#include "comparison.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// What File > Compare With... found: the settings in which a file differs from the current
// choices (setting, current option, the file's option) and the words that differ. Take, or a double
// click on a row, makes the file's option the current choice; the lists then show what still
// differs.
class ComparisonDialog : public QDialog {
    Q_OBJECT
public:
    struct Source {
        QString fileName;
        QStringList unread; // lines of the file that could not be read, for the user
        Configuration theirs;
        // The current choices as they are now.
        std::function<Configuration()> current;
        // Makes the file's option the current choice; false when the tree has no such option.
        std::function<bool(const ConfigChoice &)> canTake;
        std::function<void(const ConfigChoice &)> take;
    };

    ComparisonDialog(Source source, QWidget *parent = nullptr);

    void refresh();
    void takeSelected();

    QLabel *SummaryLabel;
    QTreeWidget *SettingsList;
    QLabel *WordsLabel;
    QTreeWidget *WordsList;
    QLabel *UnreadLabel;
    QPushButton *TakeButton;

private:
    void syncTakeButton();

    Source m_source;
    Comparison m_comparison;
};
