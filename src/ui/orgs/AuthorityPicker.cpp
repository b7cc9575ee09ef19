/*
 * Lists the short names of the RpnTable rows in Russian alphabetical order and highlights the name
 * passed in, if it matches exactly. Acceptance needs a row that is both current and selected; the
 * caller reads it from chosen() after exec. NoAutoCurrentList stops the list from making a row
 * current just because it got focus.
 */
#include "orgs/AuthorityPicker.h"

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
    // After Qt's handler runs, the current index is cleared only when nothing is selected.
    // NoUpdate leaves the selection itself untouched.
    void focusInEvent(QFocusEvent *event) override {
        QListWidget::focusInEvent(event);
        if (selectedItems().isEmpty())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};
} // namespace

// The flags give a title bar, system menu and close button, and no context-help button.
AuthorityPicker::AuthorityPicker(Env &env, const RpnTable &table, const QString &current, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_env(env) {
    setObjectName(QStringLiteral("FormChooseRpn"));
    setWindowTitle(QStringLiteral("Орган Росприроднадзора"));
    resize(460, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    authorityList = new NoAutoCurrentList;
    authorityList->setStyleSheet(QStringLiteral("QListWidget::item { padding: 2px 4px; }"));
    authorityList->setObjectName(QStringLiteral("sLBRpn"));
    authorityList->setAccessibleName(QStringLiteral("Орган Росприроднадзора"));
    authorityList->setSelectionMode(QAbstractItemView::SingleSelection);
    // All rows share one height, so the list need not measure each item.
    authorityList->setUniformItemSizes(true);
    layout->addWidget(authorityList, 1);

    // Alphabetical as a Russian reader expects it, whatever the system's own locale is.
    QStringList names;
    for (const RpnRow &row : table.rows())
        names << row.shortName;
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // stable_sort keeps equal names in table order. Names the collator ranks equal are never
    // reordered among themselves.
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    authorityList->addItems(names);

    const QList<QListWidgetItem *> matches =
        authorityList->findItems(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The empty check keeps an empty `current` from matching an entry with an empty name.
    if (!current.isEmpty() && !matches.isEmpty()) {
        authorityList->setCurrentItem(matches.first());
        authorityList->scrollToItem(matches.first(), QAbstractItemView::PositionAtCenter);
    }

    acceptButton = new QPushButton(QStringLiteral("Выбрать"));
    acceptButton->setObjectName(QStringLiteral("sb_apply"));
    acceptButton->setDefault(true);
    closeButton = new QPushButton(QStringLiteral("Закрыть"));
    closeButton->setObjectName(QStringLiteral("sb_Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(acceptButton, &QPushButton::clicked, this, &AuthorityPicker::acceptChoice);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(authorityList, &QListWidget::itemDoubleClicked, this, &AuthorityPicker::acceptChoice);
    // The list gets focus at once. Thanks to NoAutoCurrentList, no row becomes current unless
    // `current` matched.
    authorityList->setFocus();
}

QString AuthorityPicker::chosen() const {
    const QListWidgetItem *item = authorityList->currentItem();
    // A current item can exist without being selected, for example after a Ctrl-click deselects
    // it. That case counts as no choice.
    return item && item->isSelected() ? item->text() : QString();
}

void AuthorityPicker::acceptChoice() {
    // An entry whose short name is empty also counts as no choice. The dialog stays open after the
    // error.
    if (chosen().isEmpty()) {
        m_env.message(this, QStringLiteral("Ни один элемент не выбран."), QStringLiteral("Ошибка"),
                      QMessageBox::Critical);
        return;
    }
    accept();
}
