/*
 * A dialog for the selected organization's data for one reporting year: address, director,
 * classifier codes, the official who fills in the form and the authority the report goes to. The
 * constructor builds every widget and then calls load(), which reads the organization and year
 * rows again and fills the fields. It then records what is shown on m_year as the baseline.
 * requisites() gathers the widgets into a YearRequisites value. Apply checks that value with
 * yearFormProblems and goOnDespite before m_year.save writes it. The fill button copies values
 * from m_org as load() read it, so it relies on load() having run in the constructor.
 */
#include "orgs/TFormOrgYear.h"

#include "DateField.h"
#include "Db.h"
#include "OrgStore.h"
#include "Requisites.h"
#include "Selection.h"
#include "TDM.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "orgs/RequisitesFields.h"
#include "orgs/TFormChooseRpn.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formfields;

TFormOrgYear::TFormOrgYear(Env &env, TDM &dm, Selection &selection, const RpnTable &authorities,
                           QWidget *parent)
    : QDialog(parent), m_env(env), m_dm(dm), m_sel(selection), m_authorities(authorities),
      m_org(orgs::requisitesRow()), m_year(years::row()) {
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
    // At most 6 characters, digits only; the address, street, phone and director limits below
    // follow the same pattern.
    OrgYearIndexEdit = addText(f, "OrgYearIndexEdit", QStringLiteral("Индекс:"), 6, Input::Digits);
    OrgYearAdrEdit = addText(f, "OrgYearAdrEdit", QStringLiteral("Адрес:"), 255);
    OrgYearStreetEdit = addText(f, "OrgYearStreetEdit", QStringLiteral("Улица, № дома, корпус:"), 128);
    OrgYearTelEdit = addText(f, "OrgYearTelEdit", QStringLiteral("Телефон:"), 50);
    OrgYearDirEdit = addText(f, "OrgYearDirEdit", QStringLiteral("Руководитель организации:"), 150,
                             Input::Free, QStringLiteral("(Фамилия, Имя, Отчество)"));
    OrgYearDocIdEdit = addText(f, "OrgYearDocIdEdit", QStringLiteral("Электронный ид. отчета:"), 8);
    // A line edit with a picker button; the lambda opens the authority chooser in
    // OrgYearRpnEditButtonClick.
    OrgYearRpnEdit = addPicked(f, "OrgYearRpnEdit", QStringLiteral("Орган РПН:"), this,
                               [this] { OrgYearRpnEditButtonClick(); });
    columns->addWidget(info, 1);

    auto *right = new QVBoxLayout;
    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
    // Builds the eight classifier code edits inside the codes group, named with the "EditYear"
    // prefix. The two lambdas serve the OKATO and OKOGU picker buttons. The returned edits are
    // copied into members because load(), requisites(), problemFields() and the fill button all
    // reach them by name.
    const requisites::CodeFields c = requisites::addCodeFields(
        this, codes, "EditYear", [this] { EditYearOKATOButtonClick(); },
        [this] { EditYearOKOGUButtonClick(); });
    EditYearOKPO = c.okpo;
    EditYearOKVED = c.okved;
    EditYearOKATO = c.okato;
    EditYearOKTMO = c.oktmo;
    EditYearOKONH = c.okonh;
    EditYearOKOGU = c.okogu;
    EditYearOKFS = c.okfs;
    EditYearOKOPF = c.okopf;
    right->addWidget(codes);
    auto *official = new QGroupBox(QStringLiteral("Должностное лицо"));
    f = newForm(official);
    // The columns hold 150 and 50 characters; longer text would fail to store.
    EditYearCompilPost = addText(f, "EditYearCompilPost", QStringLiteral("Должность:"), 150);
    EditYearCompilName = addText(f, "EditYearCompilName", QStringLiteral("ФИО:"), 150);
    EditYearCompilPhone = addText(f, "EditYearCompilPhone", QStringLiteral("Номер телефона:"), 50);
    sYearDocDate = requisites::addDate(f, "sYearDocDate", QStringLiteral("Дата заполнения:"));
    // The date field's "today" comes from the Env clock, the same clock the rest of the program
    // reads.
    sYearDocDate->setTodayProvider([&env] { return env.clock().date(); });
    right->addWidget(official);
    right->addStretch();
    columns->addLayout(right, 1);

    sB_fillYearFromOrg = new QPushButton(QStringLiteral("Заполнить \nпо данным организации"));
    sB_fillYearFromOrg->setObjectName(QStringLiteral("sB_fillYearFromOrg"));
    sB_fillYearFromOrg->setAccessibleName(QStringLiteral("Заполнить по данным организации"));
    // Also creates the apply and cancel buttons and stores them in sb_apply and sb_cancel, so it
    // must run before the connect calls below use sb_apply.
    requisites::addApplyCancel(layout, this, sb_apply, sb_cancel, sB_fillYearFromOrg);
    // The fill button is connected without guardedSlot: it only reads m_org in memory and touches
    // no database.
    connect(sB_fillYearFromOrg, &QPushButton::clicked, this, &TFormOrgYear::sB_fillYearFromOrgClick);
    // Apply goes through guardedSlot because it reads and writes the database. A throw from the
    // save leaves the slot before accept(), so the dialog stays open.
    connect(sb_apply, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sb_applyClick(); }));
    setMinimumWidth(1060);
    // Runs last because it writes into every field built above. readOrThrow can throw here, so a
    // missing organization or year row stops construction.
    load();
}

// Fourteen columns have a widget here. EDOC_ID and the OKONH, OKOGU, OKFS and OKOPF codes are not
// among them, so a problem named for one of those has no field in this map.
QHash<QString, QWidget *> TFormOrgYear::problemFields() const {
    return {{QStringLiteral("ADDJ_INDEX"), OrgYearIndexEdit},
            {QStringLiteral("ADDRESS"), OrgYearAdrEdit},
            {QStringLiteral("ADDJ_STREET"), OrgYearStreetEdit},
            {QStringLiteral("PHONENUMBER"), OrgYearTelEdit},
            {QStringLiteral("DIRECTOR"), OrgYearDirEdit},
            {QStringLiteral("OKPO"), EditYearOKPO},
            {QStringLiteral("OKVED"), EditYearOKVED},
            {QStringLiteral("OKATO"), EditYearOKATO},
            {QStringLiteral("OKTMO"), EditYearOKTMO},
            {QStringLiteral("COMPILEDFORMPOST"), EditYearCompilPost},
            {QStringLiteral("COMPILEDFORMNAME"), EditYearCompilName},
            {QStringLiteral("COMPILERPHONE"), EditYearCompilPhone},
            {QStringLiteral("DOCUMENTDATE"), sYearDocDate},
            {QStringLiteral("ROSPRIR"), OrgYearRpnEdit}};
}

void TFormOrgYear::load() {
    // As stored now: another workstation may have changed them since they were chosen.
    m_org.readOrThrow(m_dm.ConnectionData(), m_sel.orgId());
    m_year.readOrThrow(m_dm.ConnectionData(), m_sel.yearId());
    // The four disabled fields come from the organization row. Everything after them comes from
    // the year row, which keeps its own copy of address, director and codes.
    for (const auto &[edit, field] : {std::pair{OrgYearNameEdit, "NAME"},
                                      {OrgYearSNameEdit, "SNAME"},
                                      {OrgYearInnEdit, "INN"},
                                      {OrgYearKppEdit, "KPP"}})
        put(edit, fieldText(m_org.value(QLatin1String(field))));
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
    // Each year column is turned to text with fieldText before it is shown, so a null column shows
    // as whatever fieldText makes of it.
    for (const auto &[edit, field] : fields)
        put(edit, fieldText(m_year.value(QLatin1String(field))));
    // A null DOCUMENTDATE converts to an invalid QDate.
    sYearDocDate->setDate(m_year.value(QStringLiteral("DOCUMENTDATE")).toDate());
    // Must come after every field is filled. It records the values exactly as displayed, passed
    // through the same yearRequisiteValues that save() receives, so unchanged fields compare
    // equal.
    m_year.setShown(yearRequisiteValues(requisites()));
}

// Reads only the widgets, with no database access. The shown name, short name, INN and KPP are not
// part of the result.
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
    // When goOnDespite returns false, nothing is saved and the dialog keeps the typed values.
    if (!requisites::goOnDespite(m_env, this, yearFormProblems(r), problemFields())) return;
    // Only what the user changed is written; a field changed meanwhile elsewhere stops the save
    // with the stored values named, and the dialog stays open with what the user typed.
    m_year.save(m_dm.ConnectionData(), yearRequisiteValues(r));
    // The notice is posted only after save returned without throwing.
    m_sel.postNotice(QStringLiteral("Данные организации изменены"));
    accept();
}

void TFormOrgYear::sB_fillYearFromOrgClick() {
    // The default button is Cancel. Any answer other than Ok, including closing the box, leaves
    // every field as it was.
    if (m_env.question(
            this,
            QStringLiteral("При заполнении данных на основе инфомации по организации произойдет замена уже "
                           "заполненных полей. Продолжить?"),
            QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The current organization's requisites, as the organization page shows them.
    const std::pair<QLineEdit *, const char *> copies[] = {
        {OrgYearIndexEdit, "ADDJ_INDEX"}, {OrgYearAdrEdit, "ADDRESS"},  {OrgYearStreetEdit, "ADDJ_STREET"},
        {OrgYearTelEdit, "PHONENUMBER"},  {OrgYearDirEdit, "DIRECTOR"}, {EditYearOKPO, "OKPO"},
        {EditYearOKVED, "OKVED"},         {EditYearOKONH, "OKONH"},     {EditYearOKATO, "OKATO"},
        {EditYearOKTMO, "OKTMO"},         {EditYearOKOGU, "OKOGU"},     {EditYearOKFS, "OKFS"},
        {EditYearOKOPF, "OKOPF"}};
    // The copy uses m_org as read in load(), without reading it again. EDOC_ID, ROSPRIR, the
    // compiler fields and the date are not in the list, so they keep their values. Nothing is
    // stored until Apply.
    for (const auto &[to, field] : copies)
        put(to, fieldText(m_org.value(QLatin1String(field))));
}

void TFormOrgYear::EditYearOKATOButtonClick() {
    // A territory carries both codes, so the picker fills the OKATO and OKTMO edits together.
    requisites::pickTerritory(m_env, m_dm, this, EditYearOKATO, EditYearOKTMO);
}

void TFormOrgYear::EditYearOKOGUButtonClick() {
    requisites::pickOkogu(m_env, m_dm, this, EditYearOKOGU);
}

void TFormOrgYear::OrgYearRpnEditButtonClick() {
    // The chooser starts from the current text. The field changes only on Accepted, so cancelling
    // keeps the old authority.
    TFormChooseRpn picker(m_env, m_authorities, OrgYearRpnEdit->text(), this);
    if (picker.exec() == QDialog::Accepted) put(OrgYearRpnEdit, picker.chosen());
}
