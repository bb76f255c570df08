#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The component's own download progress window: a label and a bar, no border buttons.
class TProgressForm : public QDialog {
    Q_OBJECT

public:
    explicit TProgressForm(QWidget *parent = nullptr);

    QProgressBar *FProgressBar;
    QLabel *FLabel;
};

// Range 0 to size and position pos on a bar, for sizes beyond the bar's int range as well.
void setProgressBar(QProgressBar *bar, qint64 pos, qint64 size);
