/*
 * Four checkable buttons with ids 1 to 4 in an exclusive group. A click goes through guarded to
 * showQuarter, which asks the selection to change quarter; the selection's quarterChanged signal
 * then checks the matching button, so the buttons also follow quarter changes made elsewhere.
 */
#include "tables/QuarterSwitch.h"

#include "Selection.h"
#include "common/ErrorBoundary.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

QuarterSwitch::QuarterSwitch(Env &env, Selection &selection, QWidget *parent)
    : QGroupBox(QStringLiteral("Квартал"), parent), m_env(env), m_sel(selection) {
    setObjectName(QStringLiteral("quarterBox"));
    auto *qLayout = new QHBoxLayout(this);
    qLayout->setContentsMargins(6, 4, 6, 4);
    qLayout->setSpacing(2);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    for (int q = 1; q <= 4; ++q) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("sSB_Q%1").arg(q));
        b->setText(QString::number(q));
        b->setCheckable(true);
        b->setFixedSize(30, 30);
        b->setToolTip(QStringLiteral("Квартал %1").arg(q));
        b->setAccessibleName(QStringLiteral("Квартал %1").arg(q));
        qLayout->addWidget(b);
        m_buttons->addButton(b, q);
    }
    // Quarter 1 is checked until the selection reports a change.
    m_buttons->button(1)->setChecked(true);
    connect(m_buttons, &QButtonGroup::idClicked, this,
            [this](int quarter) { guarded(m_env, this, [&] { showQuarter(quarter); }); });
    connect(&m_sel, &Selection::quarterChanged, this,
            [this] { m_buttons->button(m_sel.quarter())->setChecked(true); });
}

// Without a year the group has already checked the clicked button, so the check is put back on the
// selection's quarter before the warning and the quarter does not change.
void QuarterSwitch::showQuarter(int quarter) {
    if (!m_sel.hasYear()) {
        // The pressed button must not claim another quarter.
        m_buttons->button(m_sel.quarter())->setChecked(true);
        m_env.message(window(), QStringLiteral("Не выбран год отчетности."), QStringLiteral("Ошибка"),
                      QMessageBox::Warning);
        return;
    }
    m_sel.setQuarter(quarter);
}
