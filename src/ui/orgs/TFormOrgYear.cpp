#include "orgs/TFormOrgYear.h"

#include "DateField.h"
#include "Db.h"
#include "Requisites.h"
#include "Selection.h"
#include "TDM.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "orgs/TFormChooseRpn.h"
#include "orgs/TFormOKATOPick.h"
#include "orgs/TFormOKOGU.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formfields;

namespace {
QString text(const MemTable *t, const char *field) {
    return fieldText(t->value(QLatin1String(field)));
}
} // namespace

TFormOrgYear::TFormOrgYear(Env &env, TDM &dm, Selection &selection, const RpnTable &authorities,
                           QWidget *parent)
    : QDialog(parent), m_env(env), m_dm(dm), m_sel(selection), m_authorities(authorities) {
    setObjectName(QStringLiteral("FormOrgYear"));
    setWindowTitle(QStringLiteral("Данные организации за отчетный период"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(14);
    layout->addLayout(columns);

    auto *info = new QGroupBox(QStringLiteral("Информация по организации"));
    QFormLayout *f = newForm(info);
    OrgYearNameEdit = addText(f, "OrgYearNameEdit", QStringLiteral("Наименование организации:"));
    OrgYearSNameEdit = addText(f, "OrgYearSNameEdit", QStringLiteral("Краткое наименование:"));
    OrgYearInnEdit = addText(f, "OrgYearInnEdit", QStringLiteral("ИНН организации:"));
    OrgYearKppEdit = addText(f, "OrgYearKppEdit", QStringLiteral("КПП организации:"));
    for (QLineEdit *e : {OrgYearNameEdit, OrgYearSNameEdit, OrgYearInnEdit, OrgYearKppEdit})
        e->setEnabled(false); // the organization's own values: edited in its dialog, not here
    OrgYearIndexEdit = addText(f, "OrgYearIndexEdit", QStringLiteral("Индекс:"), 6, Input::Digits);
    OrgYearAdrEdit = addText(f, "OrgYearAdrEdit", QStringLiteral("Адрес:"), 255);
    OrgYearStreetEdit = addText(f, "OrgYearStreetEdit", QStringLiteral("Улица, № дома, корпус:"), 128);
    OrgYearTelEdit = addText(f, "OrgYearTelEdit", QStringLiteral("Телефон:"), 50);
    OrgYearDirEdit = addText(f, "OrgYearDirEdit", QStringLiteral("Руководитель организации:"), 150,
                             Input::Free, QStringLiteral("(Фамилия, Имя, Отчество)"));
    OrgYearDocIdEdit = addText(f, "OrgYearDocIdEdit", QStringLiteral("Электронный ид. отчета:"), 8);
    OrgYearRpnEdit = addPicked(f, "OrgYearRpnEdit", QStringLiteral("Орган РПН:"), this,
                               [this] { OrgYearRpnEditButtonClick(); });
    columns->addWidget(info, 1);

    auto *right = new QVBoxLayout;
    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
    f = newForm(codes);
    EditYearOKPO = addText(f, "EditYearOKPO", QStringLiteral("Код организации по ОКПО:"), 50, Input::Digits);
    EditYearOKVED = addText(f, "EditYearOKVED", QStringLiteral("Код вида деятельности по ОКВЭД:"), 50);
    EditYearOKATO = addPicked(f, "EditYearOKATO", QStringLiteral("Код территории по ОКАТО:"), this,
                              [this] { EditYearOKATOButtonClick(); });
    EditYearOKTMO = addText(f, "EditYearOKTMO", QStringLiteral("Код территории по ОКТМО:"));
    EditYearOKTMO->setReadOnly(true);
    right->addWidget(codes);
    auto *official = new QGroupBox(QStringLiteral("Должностное лицо"));
    f = newForm(official);
    // The columns hold 150 and 50 characters; longer text would fail to store.
    EditYearCompilPost = addText(f, "EditYearCompilPost", QStringLiteral("Должность:"), 150);
    EditYearCompilName = addText(f, "EditYearCompilName", QStringLiteral("ФИО:"), 150);
    EditYearCompilPhone = addText(f, "EditYearCompilPhone", QStringLiteral("Номер телефона:"), 50);
    sYearDocDate = new DateField;
    sYearDocDate->setObjectName(QStringLiteral("sYearDocDate"));
    sYearDocDate->setMinimumDate(QDate(2000, 1, 1));
    sYearDocDate->setHighlighted(true);
    sYearDocDate->setTodayProvider([&env] { return env.clock().date(); });
    addRow(f, QStringLiteral("Дата заполнения:"), sYearDocDate);
    right->addWidget(official);
    right->addStretch();
    columns->addLayout(right, 1);

    auto *hidden = new QGroupBox(this);
    hidden->hide();
    f = newForm(hidden);
    EditYearOKONH = addText(f, "EditYearOKONH", QStringLiteral("Код отрасли по ОКОНХ:"));
    EditYearOKOGU =
        addPicked(f, "EditYearOKOGU", QStringLiteral("Код министерства, органа управления по ОКОГУ:"), this,
                  [this] { EditYearOKOGUButtonClick(); });
    EditYearOKFS = addText(f, "EditYearOKFS", QStringLiteral("Код формы собственности по ОКФС:"));
    EditYearOKOPF =
        addText(f, "EditYearOKOPF", QStringLiteral("Код организационно-правовой формы по ОКОПФ:"));

    sB_fillYearFromOrg = new QPushButton(QStringLiteral("Заполнить \nпо данным организации"));
    sB_fillYearFromOrg->setObjectName(QStringLiteral("sB_fillYearFromOrg"));
    sB_fillYearFromOrg->setAccessibleName(QStringLiteral("Заполнить по данным организации"));
    sb_apply = new QPushButton(QStringLiteral("Применить"));
    sb_apply->setObjectName(QStringLiteral("sb_apply"));
    sb_apply->setDefault(true);
    sb_cancel = new QPushButton(QStringLiteral("Отмена"));
    sb_cancel->setObjectName(QStringLiteral("sb_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sB_fillYearFromOrg);
    buttons->addStretch();
    buttons->addWidget(sb_apply);
    buttons->addWidget(sb_cancel);
    layout->addLayout(buttons);
    connect(sB_fillYearFromOrg, &QPushButton::clicked, this, &TFormOrgYear::sB_fillYearFromOrgClick);
    connect(sb_apply, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sb_applyClick(); }));
    connect(sb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(1060);
    load();
}

void TFormOrgYear::load() {
    for (const auto &[edit, field] : {std::pair{OrgYearNameEdit, "NAME"},
                                      {OrgYearSNameEdit, "SNAME"},
                                      {OrgYearInnEdit, "INN"},
                                      {OrgYearKppEdit, "KPP"}})
        put(edit, fieldText(m_sel.org(QLatin1String(field))));
    const MemTable *year = m_dm.DataSetOrgYears;
    const std::pair<QLineEdit *, const char *> fields[] = {{OrgYearIndexEdit, "ADDJ_INDEX"},
                                                           {OrgYearAdrEdit, "ADDRESS"},
                                                           {OrgYearStreetEdit, "ADDJ_STREET"},
                                                           {OrgYearTelEdit, "PHONENUMBER"},
                                                           {OrgYearDirEdit, "DIRECTOR"},
                                                           {OrgYearDocIdEdit, "EDOC_ID"},
                                                           {OrgYearRpnEdit, "ROSPRIR"},
                                                           {EditYearOKPO, "OKPO"},
                                                           {EditYearOKVED, "OKVED"},
                                                           {EditYearOKATO, "OKATO"},
                                                           {EditYearOKTMO, "OKTMO"},
                                                           {EditYearOKONH, "OKONH"},
                                                           {EditYearOKOGU, "OKOGU"},
                                                           {EditYearOKFS, "OKFS"},
                                                           {EditYearOKOPF, "OKOPF"},
                                                           {EditYearCompilPost, "COMPILEDFORMPOST"},
                                                           {EditYearCompilName, "COMPILEDFORMNAME"},
                                                           {EditYearCompilPhone, "COMPILERPHONE"}};
    for (const auto &[edit, field] : fields)
        put(edit, text(year, field));
    sYearDocDate->setDate(year->value(QStringLiteral("DOCUMENTDATE")).toDate());
}

YearRequisites TFormOrgYear::requisites() const {
    YearRequisites r;
    r.index = OrgYearIndexEdit->text();
    r.address = OrgYearAdrEdit->text();
    r.street = OrgYearStreetEdit->text();
    r.phone = OrgYearTelEdit->text();
    r.director = OrgYearDirEdit->text();
    r.edocId = OrgYearDocIdEdit->text();
    r.authority = OrgYearRpnEdit->text();
    r.okpo = EditYearOKPO->text();
    r.okved = EditYearOKVED->text();
    r.okonh = EditYearOKONH->text();
    r.okato = EditYearOKATO->text();
    r.oktmo = EditYearOKTMO->text();
    r.okogu = EditYearOKOGU->text();
    r.okopf = EditYearOKOPF->text();
    r.okfs = EditYearOKFS->text();
    r.compilerPost = EditYearCompilPost->text();
    r.compilerName = EditYearCompilName->text();
    r.compilerPhone = EditYearCompilPhone->text();
    r.documentDate = sYearDocDate->date();
    return r;
}

void TFormOrgYear::sb_applyClick() {
    const YearRequisites r = requisites();
    const QStringList problems = yearProblems(r);
    if (!problems.isEmpty() &&
        m_env.message(this, problemsQuestion(problems), QStringLiteral("Сообщение"), QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    years::updateRequisites(m_dm.ConnectionData(), yearUpdateStatement(r, m_sel.yearId()));
    m_sel.postNotice(QStringLiteral("Данные организации изменены"));
    accept();
}

void TFormOrgYear::sB_fillYearFromOrgClick() {
    if (m_env.message(
            this,
            QStringLiteral("При заполнении данных на основе инфомации по организации произойдет замена уже "
                           "заполненных полей. Продолжить?"),
            QStringLiteral("Сообщение"), QMessageBox::Question,
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The current organization's requisites, as the organization page shows them.
    const std::pair<QLineEdit *, const char *> copies[] = {
        {OrgYearIndexEdit, "ADDJ_INDEX"}, {OrgYearAdrEdit, "ADDRESS"},  {OrgYearStreetEdit, "ADDJ_STREET"},
        {OrgYearTelEdit, "PHONENUMBER"},  {OrgYearDirEdit, "DIRECTOR"}, {EditYearOKPO, "OKPO"},
        {EditYearOKVED, "OKVED"},         {EditYearOKONH, "OKONH"},     {EditYearOKATO, "OKATO"},
        {EditYearOKTMO, "OKTMO"},         {EditYearOKOGU, "OKOGU"},     {EditYearOKFS, "OKFS"},
        {EditYearOKOPF, "OKOPF"}};
    for (const auto &[to, field] : copies)
        put(to, fieldText(m_sel.org(QLatin1String(field))));
}

void TFormOrgYear::EditYearOKATOButtonClick() {
    TFormOKATOPick picker(m_dm, this);
    if (picker.exec() == QDialog::Accepted) {
        put(EditYearOKATO, picker.okato());
        put(EditYearOKTMO, picker.oktmo());
    }
}

void TFormOrgYear::EditYearOKOGUButtonClick() {
    TFormOKOGU picker(m_dm, EditYearOKOGU, this);
    picker.exec();
}

void TFormOrgYear::OrgYearRpnEditButtonClick() {
    TFormChooseRpn picker(m_env, m_authorities, OrgYearRpnEdit->text(), this);
    if (picker.exec() == QDialog::Accepted) put(OrgYearRpnEdit, picker.chosen());
}
