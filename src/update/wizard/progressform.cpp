#include "progressform.h"

#include "dialogplacement.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <limits>

TProgressForm::TProgressForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Downloading..."));
    setFixedSize(300, 110);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("FLabel"));
    FLabel->setGeometry(10, 10, 280, 21);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("FProgressBar"));
    FProgressBar->setGeometry(10, 40, 264, 17);
    FProgressBar->setTextVisible(false);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    centreOnScreen(this);
}

void setProgressBar(QProgressBar *bar, qint64 pos, qint64 size)
{
    if (size <= 0) {
        // Unknown size: an empty bar (a zero range would make Qt show a busy bar).
        bar->setRange(0, 1);
        bar->setValue(0);
        return;
    }
    // A bar counts in int; larger files are shown in proportion.
    int shift = 0;
    while ((size >> shift) > std::numeric_limits<int>::max())
        ++shift;
    const int maximum = static_cast<int>(std::max<qint64>(0, size) >> shift);
    bar->setRange(0, maximum);
    bar->setValue(static_cast<int>(std::clamp<qint64>(pos >> shift, 0, maximum)));
}
