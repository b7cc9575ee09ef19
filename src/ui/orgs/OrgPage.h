#pragma once
// The work page "Организация": the current organization's requisites and codes, read-only.
#include <QList>
#include <QWidget>

#include <utility>

class Selection;
class QCheckBox;
class QComboBox;
class QLineEdit;

class OrgPage : public QWidget {
    Q_OBJECT
public:
    explicit OrgPage(Selection &selection, QWidget *parent = nullptr);

private:
    void refresh();
    Selection &m_sel;
    QList<std::pair<QLineEdit *, QString>> m_fields; // each field with the column it shows
    QComboBox *m_size = nullptr;
    QLineEdit *m_regDate = nullptr;
    QCheckBox *m_individual = nullptr, *m_separate = nullptr;
};
