/*
 * Builds a read-only page showing the current organization's requisites and classifier codes, read
 * from Selection. Each line edit is kept in m_fields with the column it shows, so refresh fills
 * them all in one loop. The size combo, the registration date and the two flags are filled
 * separately. refresh runs on every orgChanged signal; until the first one, the widgets stay as
 * built.
 */
#include "orgs/OrgPage.h"

#include "OrgScale.h"
#include "Selection.h"
#include "common/FormFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

OrgPage::OrgPage(Selection &selection, QWidget *parent) : QWidget(parent), m_sel(selection) {
    setObjectName(QStringLiteral("pageOrg"));
    setAccessibleName(QStringLiteral("Организация"));
    auto *orgLayout = new QHBoxLayout(this);
    orgLayout->setContentsMargins(16, 14, 16, 14);
    orgLayout->setSpacing(16);
    auto *orgInfoGroup = new QGroupBox(QStringLiteral("Информация по организации"));
    auto *f = formfields::newForm(orgInfoGroup);
    // addShown returns the line edit it adds, which is kept paired with its column for refresh.
    m_fields.append({formfields::addShown(f, "OrgNameEdit", QStringLiteral("Наименование организации:")),
                     QStringLiteral("NAME")});
    m_fields.append({formfields::addShown(f, "OrgSNameEdit", QStringLiteral("Краткое наименование:")),
                     QStringLiteral("SNAME")});
    m_fields.append(
        {formfields::addShown(f, "OrgInnEdit", QStringLiteral("ИНН организации:")), QStringLiteral("INN")});
    m_fields.append(
        {formfields::addShown(f, "OrgKppEdit", QStringLiteral("КПП организации:")), QStringLiteral("KPP")});
    m_fields.append(
        {formfields::addShown(f, "OrgIndexEdit", QStringLiteral("Индекс:")), QStringLiteral("ADDJ_INDEX")});
    m_fields.append({formfields::addShown(f, "OrgAdrEdit", QStringLiteral("Адрес (район/насел. пункт):")),
                     QStringLiteral("ADDRESS")});
    m_fields.append({formfields::addShown(f, "OrgStreetEdit", QStringLiteral("Улица, № дома, корпус:")),
                     QStringLiteral("ADDJ_STREET")});
    m_fields.append(
        {formfields::addShown(f, "OrgTelEdit", QStringLiteral("Телефон:")), QStringLiteral("PHONENUMBER")});
    m_fields.append({formfields::addShown(f, "OrgDirEdit", QStringLiteral("Руководитель организации:"),
                                          QStringLiteral("(Фамилия, Имя, Отчество)")),
                     QStringLiteral("DIRECTOR")});
    m_size = new QComboBox;
    m_size->setObjectName(QStringLiteral("OrgSizeEdit"));
    m_size->addItems(orgScaleItems());
    // Index -1 leaves the combo blank until refresh sets one, and disabling it keeps it from being
    // changed on this page.
    m_size->setCurrentIndex(-1);
    m_size->setEnabled(false);
    formfields::addRow(f, QStringLiteral("Размер и численность"), m_size);
    m_regDate = formfields::addShown(f, "sRegDate", QStringLiteral("Дата регистрации:"));
    m_individual = new QCheckBox(QStringLiteral("Иностранное физ. лицо"));
    m_individual->setObjectName(QStringLiteral("sCBIndivid"));
    m_separate = new QCheckBox(QStringLiteral("Обособленное подразделение"));
    m_separate->setObjectName(QStringLiteral("sCBSepDiv"));
    for (QCheckBox *c : {m_individual, m_separate}) {
        // The flags ignore the mouse, so clicks cannot toggle them, but they stay reachable by
        // Tab.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::TabFocus);
        f->addRow(QString(), c);
    }
    auto *orgCodesGroup = new QGroupBox(QStringLiteral("Коды формы"));
    f = formfields::newForm(orgCodesGroup);
    m_fields.append({formfields::addShown(f, "EditOKPO", QStringLiteral("Код организации по ОКПО:")),
                     QStringLiteral("OKPO")});
    m_fields.append({formfields::addShown(f, "EditOKVED", QStringLiteral("Код вида деятельности по ОКВЭД:")),
                     QStringLiteral("OKVED")});
    m_fields.append({formfields::addShown(f, "EditOKATO", QStringLiteral("Код территории по ОКАТО:")),
                     QStringLiteral("OKATO")});
    m_fields.append({formfields::addShown(f, "EditOKTMO", QStringLiteral("Код территории по ОКТМО:")),
                     QStringLiteral("OKTMO")});
    // Kept for loading and writing back; the form never shows them.
    for (const char *name : {"EditOKONH", "EditOKOGU", "EditOKOPF", "EditOKFS"}) {
        auto *hidden = new QLineEdit(orgCodesGroup);
        hidden->setObjectName(QLatin1String(name));
        hidden->hide();
        // name + 4 skips the "Edit" prefix, so the hidden "EditOKOGU" edit is paired with the
        // column "OKOGU".
        m_fields.append({hidden, QString::fromLatin1(name + 4)});
    }
    auto *orgLeft = new QVBoxLayout;
    orgLeft->addWidget(orgInfoGroup);
    orgLeft->addStretch();
    auto *orgRight = new QVBoxLayout;
    orgRight->addWidget(orgCodesGroup);
    orgRight->addStretch();
    // The information group takes three parts of the width and the codes group two.
    orgLayout->addLayout(orgLeft, 3);
    orgLayout->addLayout(orgRight, 2);
    connect(&m_sel, &Selection::orgChanged, this, &OrgPage::refresh);
}

void OrgPage::refresh() {
    // With nothing current every field is empty, the size and the flags included.
    for (const auto &[edit, field] : m_fields)
        formfields::put(edit, formfields::fieldText(m_sel.org(field)));
    const QVariant scale = m_sel.org(QStringLiteral("ORG_SCALE"));
    // A null ORG_SCALE clears the combo with -1; otherwise the stored number is used directly as
    // the item index, so 2 selects the third entry of orgScaleItems.
    m_size->setCurrentIndex(scale.isNull() ? -1 : scale.toInt());
    const QVariant date = m_sel.org(QStringLiteral("REG_DATE"));
    // A null date gives empty text; otherwise the date is written as a two-digit day and month and
    // a four-digit year, separated by dots.
    m_regDate->setText(date.isNull() ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    // Any non-zero flag value checks the box; a null value reads as 0 and leaves it unchecked.
    m_individual->setChecked(m_sel.org(QStringLiteral("FINDIVID")).toInt() != 0);
    m_separate->setChecked(m_sel.org(QStringLiteral("SEP_DIV")).toInt() != 0);
}
