#pragma once
// The find line over a waste grid (Ctrl+F): a code or words of a name; Enter and F3 ask for the
// next match, Escape closes the line and gives the grid its focus back.
#include <QLineEdit>

class FindLine : public QLineEdit {
    Q_OBJECT
public:
    // Lies over `grid`'s top right corner, hidden until shown.
    explicit FindLine(QWidget *grid);
    // Shows the line with its text selected, ready for typing.
    void open();

signals:
    void nextWanted();
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
