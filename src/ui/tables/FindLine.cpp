/*
 * A line edit made a child of a grid and hidden at first. open() places it at the grid's top
 * right, with a width of min(360, grid width − 8) at x = grid width − width − 24; for a 500 px
 * grid that is 360 px wide at x = 116. Return, Enter and F3 emit nextWanted without editing,
 * Escape hides the line and emits closed, and every other key edits as usual.
 */
#include "tables/FindLine.h"

#include <QKeyEvent>

FindLine::FindLine(QWidget *grid) : QLineEdit(grid) {
    setObjectName(QStringLiteral("FindLine"));
    setAccessibleName(QStringLiteral("Найти"));
    setPlaceholderText(QStringLiteral("Найти: код ФККО или слова наименования"));
    setToolTip(QStringLiteral("Enter или F3 — следующее совпадение, Esc — закрыть"));
    setClearButtonEnabled(true);
    hide();
}

void FindLine::open() {
    QWidget *grid = parentWidget();
    const int width = std::min(360, grid->width() - 8);
    setGeometry(grid->width() - width - 24, 2, width, sizeHint().height());
    show();
    raise();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void FindLine::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        emit nextWanted();
        return;
    case Qt::Key_Escape:
        hide();
        emit closed();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
