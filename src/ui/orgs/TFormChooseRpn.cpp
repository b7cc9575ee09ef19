/*
 * Shows the short names of Rosprirodnadzor bodies from an RpnTable as a single-selection list
 * sorted by Russian collation, and highlights the caller's current name when it matches exactly.
 * The choose button and a double click on an entry both run sb_applyClick, which keeps the dialog
 * open with an error while chosen() is empty and accepts otherwise; the close button rejects.
 * chosen() counts the current item only while it is also selected, so the unselected state kept by
 * NoAutoCurrentList reads as no choice.
 */
#include "orgs/TFormChooseRpn.h"

#include "RpnTable.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Qt makes the first row current when a list without one gets the focus. Here that would draw a
// focus frame on a body nobody chose, so the list keeps no current row until the user picks one;
// the first arrow key then lands on the first entry.
class NoAutoCurrentList : public QListWidget {
protected:
    // The base handler runs first because it is the step that makes a row current.
    void focusInEvent(QFocusEvent *event) override {
        QListWidget::focusInEvent(event);
        // Clearing only when nothing is selected keeps the entry preselected by the constructor
        // from `current`.
        if (selectedItems().isEmpty())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};
} // namespace

TFormChooseRpn::TFormChooseRpn(Env &env, const RpnTable &table, const QString &current, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env) {
    setObjectName(QStringLiteral("FormChooseRpn"));
    setWindowTitle(QStringLiteral("Орган Росприроднадзора"));
    resize(460, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    sLBRpn = new NoAutoCurrentList;
    sLBRpn->setStyleSheet(QStringLiteral("QListWidget::item { padding: 2px 4px; }"));
    sLBRpn->setObjectName(QStringLiteral("sLBRpn"));
    sLBRpn->setAccessibleName(QStringLiteral("Орган Росприроднадзора"));
    sLBRpn->setSelectionMode(QAbstractItemView::SingleSelection);
    sLBRpn->setUniformItemSizes(true);
    layout->addWidget(sLBRpn, 1);

    // Alphabetical as a Russian reader expects it, whatever the system's own locale is.
    QStringList names;
    for (const RpnRow &row : table.rows())
        names << row.shortName;
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // The stable sort keeps names that collate equal in the order the table gave them.
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    sLBRpn->addItems(names);

    const QList<QListWidgetItem *> matches =
        sLBRpn->findItems(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Without the emptiness check, an empty `current` could preselect an entry whose short name is
    // itself empty.
    if (!current.isEmpty() && !matches.isEmpty()) {
        sLBRpn->setCurrentItem(matches.first());
        sLBRpn->scrollToItem(matches.first(), QAbstractItemView::PositionAtCenter);
    }

    sb_apply = new QPushButton(QStringLiteral("Выбрать"));
    sb_apply->setObjectName(QStringLiteral("sb_apply"));
    sb_apply->setDefault(true);
    sb_Close = new QPushButton(QStringLiteral("Закрыть"));
    sb_Close->setObjectName(QStringLiteral("sb_Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_apply);
    buttons->addWidget(sb_Close);
    layout->addLayout(buttons);

    connect(sb_apply, &QPushButton::clicked, this, &TFormChooseRpn::sb_applyClick);
    connect(sb_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(sLBRpn, &QListWidget::itemDoubleClicked, this, &TFormChooseRpn::sb_applyClick);
    sLBRpn->setFocus();
}

QString TFormChooseRpn::chosen() const {
    const QListWidgetItem *item = sLBRpn->currentItem();
    // A current item that is not selected, such as the one the focus handler leaves, gives an
    // empty result.
    return item && item->isSelected() ? item->text() : QString();
}

void TFormChooseRpn::sb_applyClick() {
    // Returning before accept() keeps the dialog open, so the caller only sees accepted with a
    // non-empty chosen().
    if (chosen().isEmpty()) {
        m_env.message(this, QStringLiteral("Ни один элемент не выбран."), QStringLiteral("Ошибка"),
                      QMessageBox::Critical);
        return;
    }
    accept();
}
