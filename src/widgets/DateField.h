#pragma once
// A date field that can also be empty, which QDateEdit cannot be. The date is chosen from a
// pop-up calendar or typed into the pop-up's own line; a typed date is taken exactly as typed
// or refused with a note in the pop-up, never turned into another date.
#include <QDate>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    QDate date() const; // null when empty
    // An invalid or null date empties the field. A date below the minimum is kept: stored
    // values must show as they are; only the calendar refuses to pick below the minimum.
    void setDate(const QDate &date);
    void clear();
    bool isEmpty() const;
    QString text() const; // "dd.MM.yyyy", or "" when empty

    // An invalid date removes the minimum (the default).
    void setMinimumDate(const QDate &date);
    QDate minimumDate() const;

    // Where "today" comes from when the calendar opens on an empty field.
    void setTodayProvider(std::function<QDate()> today);

    // A light-yellow background marks a field whose value was filled by picking.
    void setHighlighted(bool on);
    bool isHighlighted() const;

    // Hides QWidget's setter so the inner edit, which holds the focus and is what screen
    // readers announce, carries the same name.
    void setAccessibleName(const QString &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QCalendarWidget *calendar() const; // the pop-up's calendar
    QLineEdit *typedDate() const;      // the pop-up's line for a typed date
    QString typedDateProblem() const;  // why the last typed date was refused, "" if it was not

    // Reads "15.03.2010" (also with one-digit day or month, and "," "/" "-" as separators).
    // An invalid result means the text names no date.
    static QDate parseTyped(const QString &text);

public slots:
    // Opens on the field's date, or on today (not below the minimum) when empty.
    void showCalendar();

signals:
    void dateChanged(const QDate &date); // on every change, including to empty

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pick(const QDate &date);
    // Takes the typed date or says in the pop-up why not; true when it was taken.
    bool takeTyped();
    void popupHidden();
    void startTyping(const QString &text);
    void updateView();
    void layoutButtons();
    void syncAccessibleName();

    QDate m_date;
    QDate m_minimum;
    bool m_highlighted = false;
    std::function<QDate()> m_today;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_calendarButton = nullptr;
    QToolButton *m_clearButton = nullptr;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QLineEdit *m_typed = nullptr;
    QLabel *m_problem = nullptr;
    bool m_dropTyped = false;
};
