#pragma once
// The frame of a dialog that picks a row from a grid: its search fields on top, the grid (or what
// holds it) taking the room that is left, and a bottom row that ends in "Выбрать", the default
// button, and "Закрыть". "Выбрать", Enter on the grid (which reaches the default button) and a
// double click on a row all ask for the choice; the dialog decides whether one is made.
#include <QDialog>

class QAbstractItemView;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class PickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit PickerDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *closeButton() const { return m_close; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

signals:
    // "Выбрать" (or Enter, through it) or a double click on a row.
    void chooseRequested();
    // "Закрыть".
    void closeRequested();

protected:
    // Above the grid area, in the order of the calls.
    void addAboveGrid(QWidget *widget);
    // The grid, or what holds it (pages of grids); it takes the height that is left. Once.
    void setGridArea(QWidget *area);
    // A double click on a row of this view asks for the choice.
    void chooseOnDoubleClick(QAbstractItemView *view);

    // The bottom row: widgets at its left edge, in the order of the calls...
    void addLeading(QWidget *widget);
    // ...and widgets right before the buttons, `gap` pixels more apart from them.
    void addBeforeButtons(QWidget *widget, int gap = 0);
    // Between the bottom row's widgets and between the two buttons; the gap between the dialog's
    // parts unless set.
    void setButtonRowSpacing(int spacing);

private:
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_row = nullptr;
    QSpacerItem *m_stretch = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_close = nullptr;
    QWidget *m_gridArea = nullptr;
};
