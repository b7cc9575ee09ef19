/*
 * Builds a read-only page with the organization's years in a list beside forms of the
 * organization's and the current year's requisites. Selection's orgChanged and yearChanged refill
 * the forms, from the organization record and from the years dataset. The dataset's currentChanged
 * moves the list highlight. An event filter on the list, its viewport and the surrounding panel
 * swallows presses and most keys, so the highlight follows only the selection. Those presses and
 * keys become changeYearRequested.
 */
#include "orgs/YearPage.h"

#include "ColumnProxy.h"
#include "Databases.h"
#include "Selection.h"
#include "common/FormFields.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

YearPage::YearPage(Databases &databases, Selection &selection, QWidget *parent)
    : QWidget(parent), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("pageYear"));
    setAccessibleName(QStringLiteral("Отчетный период"));
    auto *yearLayout = new QHBoxLayout(this);
    yearLayout->setContentsMargins(16, 14, 16, 14);
    yearLayout->setSpacing(16);
    auto *yearListPanel = new QGroupBox(QStringLiteral("Год отчетности"));
    yearListPanel->setObjectName(QStringLiteral("yearListPanel"));
    // The panel is filtered too, so a press on its frame or title outside the list also asks for a
    // year, with panel set to true.
    yearListPanel->installEventFilter(this);
    auto *yl = new QVBoxLayout(yearListPanel);
    m_years = new QListView;
    m_years->setObjectName(QStringLiteral("DBLookupListOrgYears"));
    m_years->setAccessibleName(QStringLiteral("Год отчетности"));
    auto *yearTexts = new ColumnProxy(QStringLiteral("YEAR"), this);
    yearTexts->setSourceModel(m_databases.years());
    m_years->setModel(yearTexts);
    m_years->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_years->setFixedWidth(140);
    m_years->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 6px; }"));
    m_years->viewport()->installEventFilter(this);
    m_years->installEventFilter(this);
    yl->addWidget(m_years);
    yearLayout->addWidget(yearListPanel);
    // Keeps the list highlight on the dataset's current row, mapped through the proxy that shows
    // only YEAR.
    connect(m_databases.years(), &MemTable::currentChanged, this,
            [this, yearTexts](int row) { m_years->setCurrentIndex(yearTexts->indexOfRow(row)); });

    auto *yearInfoGroup = new QGroupBox(QStringLiteral("Информация по организации"));
    QFormLayout *f = formfields::newForm(yearInfoGroup);
    // Both helpers capture f by reference, so fields added after f is pointed at a new group's
    // form land in that group.
    auto org = [&](const char *name, const QString &label, const char *field) {
        m_orgFields.append({formfields::addShown(f, name, label), QLatin1String(field)});
    };
    auto year = [&](const char *name, const QString &label, const char *field, const QString &hint = {}) {
        m_yearFields.append({formfields::addShown(f, name, label, hint), QLatin1String(field)});
    };
    org("OrgYearNameEdit", QStringLiteral("Наименование организации:"), "NAME");
    org("OrgYearSNameEdit", QStringLiteral("Краткое наименование:"), "SNAME");
    org("OrgYearInnEdit", QStringLiteral("ИНН организации:"), "INN");
    org("OrgYearKppEdit", QStringLiteral("КПП организации:"), "KPP");
    // Year fields are collected in form order, and showYear fills each from the years dataset by
    // its column.
    year("OrgYearIndexEdit", QStringLiteral("Индекс:"), "ADDJ_INDEX");
    year("OrgYearAdrEdit", QStringLiteral("Адрес:"), "ADDRESS");
    year("OrgYearStreetEdit", QStringLiteral("Улица, № дома, корпус:"), "ADDJ_STREET");
    year("OrgYearTelEdit", QStringLiteral("Телефон:"), "PHONENUMBER");
    year("OrgYearDirEdit", QStringLiteral("Руководитель организации:"), "DIRECTOR",
         QStringLiteral("(Фамилия, Имя, Отчество)"));
    year("OrgYearDocIdEdit", QStringLiteral("Электронный ид. отчета:"), "EDOC_ID");
    year("OrgYearRpnEdit", QStringLiteral("Орган РПН:"), "ROSPRIR");
    auto *yearCodesGroup = new QGroupBox(QStringLiteral("Коды формы"));
    f = formfields::newForm(yearCodesGroup);
    year("EditYearOKPO", QStringLiteral("Код организации по ОКПО:"), "OKPO");
    year("EditYearOKVED", QStringLiteral("Код вида деятельности по ОКВЭД:"), "OKVED");
    year("EditYearOKATO", QStringLiteral("Код территории по ОКАТО:"), "OKATO");
    year("EditYearOKTMO", QStringLiteral("Код территории по ОКТМО:"), "OKTMO");
    // Kept for loading and writing back; the form never shows them.
    for (const char *name : {"EditYearOKONH", "EditYearOKOGU", "EditYearOKOPF", "EditYearOKFS"}) {
        auto *hidden = new QLineEdit(yearCodesGroup);
        hidden->setObjectName(QLatin1String(name));
        hidden->hide();
        // name + 8 skips the eight-character "EditYear" prefix, so "EditYearOKONH" pairs with
        // column OKONH.
        m_yearFields.append({hidden, QLatin1String(name + 8)});
    }
    auto *yearCompilerGroup = new QGroupBox(QStringLiteral("Должностное лицо"));
    f = formfields::newForm(yearCompilerGroup);
    year("EditCompilPost", QStringLiteral("Должность:"), "COMPILEDFORMPOST");
    year("EditCompilName", QStringLiteral("ФИО:"), "COMPILEDFORMNAME");
    year("EditCompilPhone", QStringLiteral("Номер телефона:"), "COMPILERPHONE");
    // The date is kept apart from m_yearFields because showYear formats it itself instead of using
    // fieldText.
    m_documentDate = formfields::addShown(f, "sYearDocDate", QStringLiteral("Дата заполнения:"));
    auto *yearLeft = new QVBoxLayout;
    yearLeft->addWidget(yearInfoGroup);
    yearLeft->addStretch();
    auto *yearRight = new QVBoxLayout;
    yearRight->addWidget(yearCodesGroup);
    yearRight->addWidget(yearCompilerGroup);
    yearRight->addStretch();
    // Stretch factors 3 and 2 give the left column three fifths of the spare width.
    yearLayout->addLayout(yearLeft, 3);
    yearLayout->addLayout(yearRight, 2);

    connect(&m_sel, &Selection::orgChanged, this, &YearPage::showOrg);
    connect(&m_sel, &Selection::yearChanged, this, &YearPage::showYear);
}

void YearPage::showOrg() {
    // These read the selection's organization record, not the years dataset.
    for (const auto &[edit, field] : m_orgFields)
        formfields::put(edit, formfields::fieldText(m_sel.org(field)));
}

void YearPage::showYear() {
    const MemTable *years = m_databases.years();
    // With no current year every field is empty.
    auto value = [&](const QString &field) { return m_sel.hasYear() ? years->value(field) : QVariant(); };
    for (const auto &[edit, field] : m_yearFields)
        formfields::put(edit, formfields::fieldText(value(field)));
    const QVariant date = value(QStringLiteral("DOCUMENTDATE"));
    // A null date gives an empty field; any other value shows as day, month and four-digit year,
    // with two digits each for day and month.
    m_documentDate->setText(date.isNull() ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy")));
}

bool YearPage::eventFilter(QObject *watched, QEvent *event) {
    // The year list only shows the selection; pressing it asks for another year.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Presses arrive at the viewport, not the list itself, so the viewport is compared; the
        // panel is matched by its object name.
        if (watched == m_years->viewport() || watched->objectName() == QLatin1String("yearListPanel")) {
            // A press on the viewport sends false; any other watched object here is the panel and
            // sends true.
            emit changeYearRequested(watched != m_years->viewport());
            // Returning true swallows the press, so the mouse never moves the list's highlight.
            return true;
        }
    }
    if (watched == m_years && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit changeYearRequested(false);
            return true;
        }
        // Tab and Backtab pass through so focus can still leave the list; every other key is
        // swallowed.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return true; // arrows would move the highlight without changing the year
    }
    return QWidget::eventFilter(watched, event);
}
