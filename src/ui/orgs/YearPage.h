#pragma once
// The work page "Отчетный период": the organization's years and the current year's requisites,
// read-only. Pressing the year list asks for another year.
#include <QList>
#include <QWidget>

#include <utility>

class Selection;
class Databases;
class QLineEdit;
class QListView;

class YearPage : public QWidget {
    Q_OBJECT
public:
    YearPage(Databases &databases, Selection &selection, QWidget *parent = nullptr);

signals:
    // The user pressed the year list (or Enter or Space on it), or the panel around it
    // (`panel`), which asks even when the list offers no other year.
    void changeYearRequested(bool panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOrg();
    void showYear();

    Databases &m_databases;
    Selection &m_sel;
    QListView *m_years = nullptr;
    QList<std::pair<QLineEdit *, QString>> m_orgFields, m_yearFields; // each with its column
    QLineEdit *m_documentDate = nullptr;
};
