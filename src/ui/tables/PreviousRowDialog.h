#pragma once
// "Выбор записи": the row being filled above, the previous year's rows it may take its start from
// below. Rows already taken during the run are grey and may be taken again.
#include <QDialog>
#include <QList>
#include <QVariant>

class QStandardItemModel;
class QTableView;

class PreviousRowDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        int key = 0;
        QString name, fkko;
        QVariant dangerClass, quantity; // graph 1 of the current row, graph 15 of a candidate
    };

    explicit PreviousRowDialog(QWidget *parent = nullptr);

    // Shows the window modally; the index of the candidate taken, or -1 when the row is skipped.
    int choose(const Row &current, const QList<Row> &candidates);
    // Forgets the rows taken: at the start of every run.
    void clearChosen() { m_chosen.clear(); }
    const QList<int> &chosen() const { return m_chosen; }

    static const QColor kChosen;

private:
    void takeCandidate();
    QTableView *m_current;
    QTableView *m_candidates;
    QStandardItemModel *m_currentModel;
    QStandardItemModel *m_candidateModel;
    QList<Row> m_rows;
    QList<int> m_chosen;
    int m_taken = -1;
};
