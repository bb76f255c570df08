#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class SyntAnalyzer;
class SyntaxManager;
class SyntaxMemo;

// The errors panel under the output editor (`Panel5`): a bar with the caption "ERRORS" and a red
// "X" that has no action, above an editor of its own. Nothing shows it; it only collects the lines
// of options without an old-style name. Its parts keep their design names.
class ErrorsPane : public QWidget {
    Q_OBJECT
public:
    // Made hidden, holding `lines`, painted by `lexer` from `library`.
    ErrorsPane(SyntaxManager *library, SyntAnalyzer *lexer, const QStringList &lines,
               QWidget *parent);

    QVBoxLayout *ErrorsPaneLayout = nullptr;
    QWidget *Panel6 = nullptr;
    QHBoxLayout *ErrorsBarLayout = nullptr;
    QLabel *Label3 = nullptr;
    QSpacerItem *ErrorsBarFill = nullptr;
    QPushButton *ErrorsCloseButton = nullptr;
    SyntaxMemo *ErrorsMemo = nullptr;
};
