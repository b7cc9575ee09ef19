/*
 * Edits the current year's requisites in a dialog. The constructor lays out the forms and calls
 * load, which reads the organization and year rows afresh into two RowEdit objects and fills the
 * fields. requisites gathers the year fields into a YearRequisites, which acceptRequisites checks
 * with yearFormProblems and goOnDespite before saving it through m_year. fillFromOrg copies values
 * from the organization row read in load. The pick slots fill the OKATO/OKTMO, OKOGU and authority
 * fields from picker dialogs.
 */
#include "orgs/YearRequisitesDialog.h"

#include "Databases.h"
#include "DateField.h"
#include "Db.h"
#include "OrgStore.h"
#include "Requisites.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "orgs/AuthorityPicker.h"
#include "orgs/RequisitesFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formfields;

// Both RowEdit members start from the row shapes given by orgs::requisitesRow and years::row; load
// fills them.
YearRequisitesDialog::YearRequisitesDialog(Env &env, Databases &databases, Selection &selection,
                                           const RpnTable &authorities, QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases), m_sel(selection), m_authorities(authorities),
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
    nameEdit = addText(f, "OrgYearNameEdit", QStringLiteral("Наименование организации:"));
    shortNameEdit = addText(f, "OrgYearSNameEdit", QStringLiteral("Краткое наименование:"));
    innEdit = addText(f, "OrgYearInnEdit", QStringLiteral("ИНН организации:"));
    kppEdit = addText(f, "OrgYearKppEdit", QStringLiteral("КПП организации:"));
    for (QLineEdit *e : {nameEdit, shortNameEdit, innEdit, kppEdit})
        e->setEnabled(false); // the organization's own values: edited in its dialog, not here
    // The number passed to addText is the field's length limit; the postcode takes at most 6
    // characters, digits only.
    postcodeEdit = addText(f, "OrgYearIndexEdit", QStringLiteral("Индекс:"), 6, Input::Digits);
    localityEdit = addText(f, "OrgYearAdrEdit", QStringLiteral("Адрес:"), 255);
    streetEdit = addText(f, "OrgYearStreetEdit", QStringLiteral("Улица, № дома, корпус:"), 128);
    phoneEdit = addText(f, "OrgYearTelEdit", QStringLiteral("Телефон:"), 50);
    directorEdit = addText(f, "OrgYearDirEdit", QStringLiteral("Руководитель организации:"), 150, Input::Free,
                           QStringLiteral("(Фамилия, Имя, Отчество)"));
    documentIdEdit = addText(f, "OrgYearDocIdEdit", QStringLiteral("Электронный ид. отчета:"), 8);
    // addPicked ties this field to pickAuthority.
    authorityEdit =
        addPicked(f, "OrgYearRpnEdit", QStringLiteral("Орган РПН:"), this, [this] { pickAuthority(); });
    columns->addWidget(info, 1);

    auto *right = new QVBoxLayout;
    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
    // addCodeFields builds all eight code fields under the "EditYear" name prefix and wires its
    // OKATO and OKOGU pickers to pickOkato and pickOkogu.
    const requisites::CodeFields c = requisites::addCodeFields(
        this, codes, "EditYear", [this] { pickOkato(); }, [this] { pickOkogu(); });
    okpoEdit = c.okpo;
    okvedEdit = c.okved;
    okatoEdit = c.okato;
    oktmoEdit = c.oktmo;
    okonhEdit = c.okonh;
    okoguEdit = c.okogu;
    okfsEdit = c.okfs;
    okopfEdit = c.okopf;
    right->addWidget(codes);
    auto *official = new QGroupBox(QStringLiteral("Должностное лицо"));
    f = newForm(official);
    // The columns hold 150 and 50 characters; longer text would fail to store.
    preparerPostEdit = addText(f, "EditYearCompilPost", QStringLiteral("Должность:"), 150);
    preparerNameEdit = addText(f, "EditYearCompilName", QStringLiteral("ФИО:"), 150);
    preparerPhoneEdit = addText(f, "EditYearCompilPhone", QStringLiteral("Номер телефона:"), 50);
    documentDateField = requisites::addDate(f, "sYearDocDate", QStringLiteral("Дата заполнения:"));
    // Today for the date field comes from the environment's clock, read each time the lambda runs.
    documentDateField->setTodayProvider([&env] { return env.clock().date(); });
    right->addWidget(official);
    right->addStretch();
    columns->addLayout(right, 1);

    fillFromOrgButton = new QPushButton(QStringLiteral("Заполнить \nпо данным организации"));
    fillFromOrgButton->setObjectName(QStringLiteral("sB_fillYearFromOrg"));
    fillFromOrgButton->setAccessibleName(QStringLiteral("Заполнить по данным организации"));
    requisites::addApplyCancel(layout, this, acceptButton, cancelButton, fillFromOrgButton);
    connect(fillFromOrgButton, &QPushButton::clicked, this, &YearRequisitesDialog::fillFromOrg);
    // Only the accept button goes through guardedSlot with m_env; fillFromOrg is connected
    // directly.
    connect(acceptButton, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { acceptRequisites(); }));
    setMinimumWidth(1060);
    // Loading at construction means the fields show the stored rows before the dialog first
    // appears.
    load();
}

// documentIdEdit, the OKONH, OKOGU, OKFS and OKOPF codes and the four organization fields have no
// entry, so a problem on those columns finds no widget here.
QHash<QString, QWidget *> YearRequisitesDialog::problemFields() const {
    return {{QStringLiteral("ADDJ_INDEX"), postcodeEdit},
            {QStringLiteral("ADDRESS"), localityEdit},
            {QStringLiteral("ADDJ_STREET"), streetEdit},
            {QStringLiteral("PHONENUMBER"), phoneEdit},
            {QStringLiteral("DIRECTOR"), directorEdit},
            {QStringLiteral("OKPO"), okpoEdit},
            {QStringLiteral("OKVED"), okvedEdit},
            {QStringLiteral("OKATO"), okatoEdit},
            {QStringLiteral("OKTMO"), oktmoEdit},
            {QStringLiteral("COMPILEDFORMPOST"), preparerPostEdit},
            {QStringLiteral("COMPILEDFORMNAME"), preparerNameEdit},
            {QStringLiteral("COMPILERPHONE"), preparerPhoneEdit},
            {QStringLiteral("DOCUMENTDATE"), documentDateField},
            {QStringLiteral("ROSPRIR"), authorityEdit}};
}

void YearRequisitesDialog::load() {
    // As stored now: another workstation may have changed them since they were chosen.
    m_org.readOrThrow(m_databases.dataConnection(), m_sel.orgId());
    m_year.readOrThrow(m_databases.dataConnection(), m_sel.yearId());
    // Only these four values come from m_org; every other field is filled from m_year.
    for (const auto &[edit, field] :
         {std::pair{nameEdit, "NAME"}, {shortNameEdit, "SNAME"}, {innEdit, "INN"}, {kppEdit, "KPP"}})
        put(edit, fieldText(m_org.value(QLatin1String(field))));
    const std::pair<QLineEdit *, const char *> fields[] = {{postcodeEdit, "ADDJ_INDEX"},
                                                           {localityEdit, "ADDRESS"},
                                                           {streetEdit, "ADDJ_STREET"},
                                                           {phoneEdit, "PHONENUMBER"},
                                                           {directorEdit, "DIRECTOR"},
                                                           {documentIdEdit, "EDOC_ID"},
                                                           {authorityEdit, "ROSPRIR"},
                                                           {okpoEdit, "OKPO"},
                                                           {okvedEdit, "OKVED"},
                                                           {okatoEdit, "OKATO"},
                                                           {oktmoEdit, "OKTMO"},
                                                           {okonhEdit, "OKONH"},
                                                           {okoguEdit, "OKOGU"},
                                                           {okfsEdit, "OKFS"},
                                                           {okopfEdit, "OKOPF"},
                                                           {preparerPostEdit, "COMPILEDFORMPOST"},
                                                           {preparerNameEdit, "COMPILEDFORMNAME"},
                                                           {preparerPhoneEdit, "COMPILERPHONE"}};
    for (const auto &[edit, field] : fields)
        put(edit, fieldText(m_year.value(QLatin1String(field))));
    // The date goes through the date field rather than the text loop; a null value converts to an
    // invalid QDate.
    documentDateField->setDate(m_year.value(QStringLiteral("DOCUMENTDATE")).toDate());
    // Records the values as displayed, built by the same requisiteValues call that
    // acceptRequisites hands to save, so the two can be compared field by field.
    m_year.setShown(years::requisiteValues(requisites()));
}

// Takes every year field as it stands, untrimmed; the four organization fields are not part of it.
YearRequisites YearRequisitesDialog::requisites() const {
    YearRequisites r;
    r.index = postcodeEdit->text();
    r.address = localityEdit->text();
    r.street = streetEdit->text();
    r.phone = phoneEdit->text();
    r.director = directorEdit->text();
    r.edocId = documentIdEdit->text();
    r.authority = authorityEdit->text();
    r.okpo = okpoEdit->text();
    r.okved = okvedEdit->text();
    r.okonh = okonhEdit->text();
    r.okato = okatoEdit->text();
    r.oktmo = oktmoEdit->text();
    r.okogu = okoguEdit->text();
    r.okopf = okopfEdit->text();
    r.okfs = okfsEdit->text();
    r.compilerPost = preparerPostEdit->text();
    r.compilerName = preparerNameEdit->text();
    r.compilerPhone = preparerPhoneEdit->text();
    r.documentDate = documentDateField->date();
    return r;
}

void YearRequisitesDialog::acceptRequisites() {
    const YearRequisites r = requisites();
    // When goOnDespite returns false nothing is saved and the dialog stays open; problemFields
    // lets it point at the widget for each named column.
    if (!requisites::goOnDespite(m_env, this, yearFormProblems(r), problemFields())) return;
    // Only what the user changed is written; a field changed meanwhile elsewhere stops the save
    // with the stored values named, and the dialog stays open with what the user typed.
    m_year.save(m_databases.dataConnection(), years::requisiteValues(r));
    // The notice is posted and the dialog accepted only after save returns.
    m_sel.postNotice(QStringLiteral("Данные организации изменены"));
    accept();
}

void YearRequisitesDialog::fillFromOrg() {
    if (m_env.question(
            this,
            QStringLiteral("При заполнении данных на основе инфомации по организации произойдет замена уже "
                           "заполненных полей. Продолжить?"),
            QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The current organization's requisites, as the organization page shows them.
    const std::pair<QLineEdit *, const char *> copies[] = {
        {postcodeEdit, "ADDJ_INDEX"}, {localityEdit, "ADDRESS"},  {streetEdit, "ADDJ_STREET"},
        {phoneEdit, "PHONENUMBER"},   {directorEdit, "DIRECTOR"}, {okpoEdit, "OKPO"},
        {okvedEdit, "OKVED"},         {okonhEdit, "OKONH"},       {okatoEdit, "OKATO"},
        {oktmoEdit, "OKTMO"},         {okoguEdit, "OKOGU"},       {okfsEdit, "OKFS"},
        {okopfEdit, "OKOPF"}};
    // Copies from m_org as read in load, not from a fresh read. EDOC_ID, the authority, the
    // official's fields and the date keep their values.
    for (const auto &[to, field] : copies)
        put(to, fieldText(m_org.value(QLatin1String(field))));
}

void YearRequisitesDialog::pickOkato() {
    // pickTerritory is given both the OKATO and the OKTMO field.
    requisites::pickTerritory(m_env, m_databases, this, okatoEdit, oktmoEdit);
}

void YearRequisitesDialog::pickOkogu() {
    requisites::pickOkogu(m_env, m_databases, this, okoguEdit);
}

void YearRequisitesDialog::pickAuthority() {
    // The picker starts from the authority currently in the field; only an accepted pick replaces
    // it, and a cancel leaves it unchanged.
    AuthorityPicker picker(m_env, m_authorities, authorityEdit->text(), this);
    if (picker.exec() == QDialog::Accepted) put(authorityEdit, picker.chosen());
}
