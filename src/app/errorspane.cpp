/*
 * Builds the hidden errors panel in code. A bar of fixed height holds the caption, a spacer and
 * the close button, and it sits above a SyntaxMemo given the lexer library, the lexer and the
 * starting lines. The widgets are parented to the pane or its bar, and the spacer belongs to the
 * bar's layout.
 */
#include "errorspane.h"

#include "syntaxmemo.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

ErrorsPane::ErrorsPane(SyntaxManager *library, SyntAnalyzer *lexer, const QStringList &lines,
                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel5"));
    setVisible(false);
    ErrorsPaneLayout = new QVBoxLayout(this);
    ErrorsPaneLayout->setSpacing(0);
    ErrorsPaneLayout->setObjectName(QStringLiteral("ErrorsPaneLayout"));
    ErrorsPaneLayout->setContentsMargins(0, 0, 0, 0);

    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedHeight(17);
    ErrorsBarLayout = new QHBoxLayout(Panel6);
    ErrorsBarLayout->setObjectName(QStringLiteral("ErrorsBarLayout"));
    ErrorsBarLayout->setContentsMargins(4, 0, 0, 0);
    Label3 = new QLabel(QStringLiteral("ERRORS"), Panel6);
    Label3->setObjectName(QStringLiteral("Label3"));
    ErrorsBarLayout->addWidget(Label3);
    ErrorsBarFill = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ErrorsBarLayout->addItem(ErrorsBarFill);
    ErrorsCloseButton = new QPushButton(QStringLiteral("X"), Panel6);
    ErrorsCloseButton->setObjectName(QStringLiteral("ErrorsCloseButton"));
    // The button's height of 17 matches the bar's fixed height, so the button fills the bar from
    // top to bottom.
    ErrorsCloseButton->setFixedSize(21, 17);
    ErrorsCloseButton->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ErrorsBarLayout->addWidget(ErrorsCloseButton);
    // Item 1 is the spacer, so it takes all the width between the caption and the button.
    ErrorsBarLayout->setStretch(1, 1);
    ErrorsPaneLayout->addWidget(Panel6);

    ErrorsMemo = new SyntaxMemo(this);
    ErrorsMemo->setObjectName(QStringLiteral("ErrorsMemo"));
    ErrorsMemo->setLexerLibrary(library);
    ErrorsMemo->setLexer(lexer);
    ErrorsMemo->setLines(lines);
    ErrorsPaneLayout->addWidget(ErrorsMemo);
    // Item 1 is the memo, so it takes all the height left below the bar.
    ErrorsPaneLayout->setStretch(1, 1);
}
