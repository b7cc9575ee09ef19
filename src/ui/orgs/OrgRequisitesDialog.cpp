/*
 * Builds the editable form of the current organization's requisites and saves changes through a
 * RowEdit. The constructor lays out the fields, then calls load, which re-reads the organization
 * by id and records the values as shown. acceptRequisites gathers the widgets through
 * requisites(), checks the name and the problem list, and then saves. The OKATO and OKOGU code
 * fields get pick callbacks that open pickers writing back into these edits. The size combo
 * ignores the mouse wheel through eventFilter.
 */
#include "orgs/OrgRequisitesDialog.h"

#include "Databases.h"
#include "DateField.h"
#include "Db.h"
#include "OrgScale.h"
#include "OrgStore.h"
#include "Requisites.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "orgs/RequisitesFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formfields;

OrgRequisitesDialog::OrgRequisitesDialog(Env &env, Databases &databases, Selection &selection,
                                         QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases), m_sel(selection), m_row(orgs::requisitesRow()) {
    setObjectName(QStringLiteral("FormOrg"));
    setWindowTitle(QStringLiteral("Данные организации"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto *info = new QGroupBox(QStringLiteral("Информация по организации"));
    QFormLayout *f = newForm(info);
    nameEdit = addText(f, "OrgNameEdit", QStringLiteral("Наименование организации:"), 150);
    shortNameEdit = addText(f, "OrgSNameEdit", QStringLiteral("Краткое наименование:"), 150);
    // INN, KPP and the postcode accept digits only, with lengths capped at kInnMaxLength,
    // kKppMaxLength and 6.
    innEdit = addText(f, "OrgInnEdit", QStringLiteral("ИНН организации:"), kInnMaxLength, Input::Digits);
    kppEdit = addText(f, "OrgKppEdit", QStringLiteral("КПП организации:"), kKppMaxLength, Input::Digits);
    postcodeEdit = addText(f, "OrgIndexEdit", QStringLiteral("Индекс:"), 6, Input::Digits);
    localityEdit = addText(f, "OrgAdrEdit", QStringLiteral("Адрес (район/насел. пункт):"), 255);
    streetEdit = addText(f, "OrgStreetEdit", QStringLiteral("Улица, № дома, корпус:"), 128);
    phoneEdit = addText(f, "OrgTelEdit", QStringLiteral("Телефон:"), 50);
    directorEdit = addText(f, "OrgDirEdit", QStringLiteral("Руководитель организации:"), 150, Input::Free,
                           QStringLiteral("(Фамилия, Имя, Отчество)"));
    scaleCombo = new QComboBox;
    scaleCombo->setObjectName(QStringLiteral("OrgSizeEdit"));
    scaleCombo->addItems(orgScaleItems());
    scaleCombo->setFocusPolicy(Qt::StrongFocus);
    scaleCombo->installEventFilter(this); // the mouse wheel must never change the size
    addRow(f, QStringLiteral("Размер и численность"), scaleCombo);
    regDateField = requisites::addDate(f, "sRegDate", QStringLiteral("Дата регистрации:"));
    individualCheck = new QCheckBox(QStringLiteral("Иностранное физ. лицо"));
    individualCheck->setObjectName(QStringLiteral("sCBIndivid"));
    separateDivisionCheck = new QCheckBox(QStringLiteral("Обособленное подразделение"));
    separateDivisionCheck->setObjectName(QStringLiteral("sCBSepDiv"));
    f->addRow(QString(), individualCheck);
    f->addRow(QString(), separateDivisionCheck);
    layout->addWidget(info);

    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
    // addCodeFields builds the eight code edits, with object names starting "Edit", and returns
    // them. The two lambdas run when an OKATO or an OKOGU code is to be picked.
    const requisites::CodeFields c = requisites::addCodeFields(
        this, codes, "Edit", [this] { pickOkato(); }, [this] { pickOkogu(); });
    okpoEdit = c.okpo;
    okvedEdit = c.okved;
    okatoEdit = c.okato;
    oktmoEdit = c.oktmo;
    okonhEdit = c.okonh;
    okoguEdit = c.okogu;
    okfsEdit = c.okfs;
    okopfEdit = c.okopf;
    layout->addWidget(codes);

    requisites::addApplyCancel(layout, this, acceptButton, cancelButton);
    connect(acceptButton, &QPushButton::clicked, this,
            guardedSlot(m_env, this, [this] { acceptRequisites(); }));
    setMinimumWidth(620);
    // load runs inside the constructor, so a failed read in readOrThrow throws out of
    // construction.
    load();
}

QHash<QString, QWidget *> OrgRequisitesDialog::problemFields() const {
    // Only these six columns map to a widget; columns such as NAME or OKPO have no entry here.
    return {{QStringLiteral("SNAME"), shortNameEdit},  {QStringLiteral("INN"), innEdit},
            {QStringLiteral("KPP"), kppEdit},          {QStringLiteral("ADDJ_INDEX"), postcodeEdit},
            {QStringLiteral("ADDRESS"), localityEdit}, {QStringLiteral("ADDJ_STREET"), streetEdit}};
}

void OrgRequisitesDialog::load() {
    // The current organization as it is stored now: another workstation may have changed it since
    // it was chosen.
    m_row.readOrThrow(m_databases.dataConnection(), m_sel.orgId());
    auto value = [this](const char *field) { return m_row.value(QLatin1String(field)); };
    auto text = [&value](const char *field) { return fieldText(value(field)); };
    const std::pair<QLineEdit *, const char *> fields[] = {{nameEdit, "NAME"},
                                                           {shortNameEdit, "SNAME"},
                                                           {innEdit, "INN"},
                                                           {kppEdit, "KPP"},
                                                           {postcodeEdit, "ADDJ_INDEX"},
                                                           {localityEdit, "ADDRESS"},
                                                           {streetEdit, "ADDJ_STREET"},
                                                           {phoneEdit, "PHONENUMBER"},
                                                           {directorEdit, "DIRECTOR"},
                                                           {okpoEdit, "OKPO"},
                                                           {okvedEdit, "OKVED"},
                                                           {okatoEdit, "OKATO"},
                                                           {oktmoEdit, "OKTMO"},
                                                           {okonhEdit, "OKONH"},
                                                           {okoguEdit, "OKOGU"},
                                                           {okfsEdit, "OKFS"},
                                                           {okopfEdit, "OKOPF"}};
    // Every stored value goes through fieldText before it is put into its edit.
    for (const auto &[edit, field] : fields)
        put(edit, text(field));
    // ORG_SCALE is forced into the range 0 to 4, so a null value (read as 0) or an out-of-range
    // one still selects an item; for example, 7 selects index 4.
    scaleCombo->setCurrentIndex(std::clamp(value("ORG_SCALE").toInt(), 0, 4));
    regDateField->setDate(value("REG_DATE").toDate());
    individualCheck->setChecked(value("FINDIVID").toInt() != 0);
    separateDivisionCheck->setChecked(value("SEP_DIV").toInt() != 0);
    // The baseline for save is rebuilt from the widgets, not from the raw row, so it matches
    // exactly what the form shows after the conversions above.
    m_row.setShown(orgs::requisiteValues(requisites()));
}

OrgRequisites OrgRequisitesDialog::requisites() const {
    OrgRequisites r;
    r.name = nameEdit->text();
    r.shortName = shortNameEdit->text();
    r.inn = innEdit->text();
    r.kpp = kppEdit->text();
    r.index = postcodeEdit->text();
    r.address = localityEdit->text();
    r.street = streetEdit->text();
    r.director = directorEdit->text();
    r.phone = phoneEdit->text();
    // scale is the combo index, so it is always the number load clamped into 0 to 4.
    r.scale = scaleCombo->currentIndex();
    r.regDate = regDateField->date();
    r.individual = individualCheck->isChecked();
    r.separateDivision = separateDivisionCheck->isChecked();
    r.okpo = okpoEdit->text();
    r.okved = okvedEdit->text();
    r.okonh = okonhEdit->text();
    r.okato = okatoEdit->text();
    r.oktmo = oktmoEdit->text();
    r.okogu = okoguEdit->text();
    r.okopf = okopfEdit->text();
    r.okfs = okfsEdit->text();
    return r;
}

void OrgRequisitesDialog::acceptRequisites() {
    const OrgRequisites r = requisites();
    // The empty-name check comes first and cannot be overridden; only the later problem list
    // leaves the choice to the user.
    if (!orgNameGiven(r)) {
        m_env.message(this, QStringLiteral("Поле {Наименование организации} не может быть пустым."),
                      QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    // When goOnDespite returns false, nothing is written and the dialog stays open.
    if (!requisites::goOnDespite(m_env, this, orgFormProblems(r), problemFields())) return;
    // Only what the user changed is written; a field changed meanwhile elsewhere stops the save
    // with the stored values named, and the dialog stays open with what the user typed.
    m_row.save(m_databases.dataConnection(), orgs::requisiteValues(r));
    // The notice is posted and the dialog accepted only after save has returned.
    m_sel.postNotice(QStringLiteral("Данные организации изменены"));
    accept();
}

void OrgRequisitesDialog::pickOkato() {
    requisites::pickTerritory(m_env, m_databases, this, okatoEdit, oktmoEdit);
}

void OrgRequisitesDialog::pickOkogu() {
    requisites::pickOkogu(m_env, m_databases, this, okoguEdit);
}

bool OrgRequisitesDialog::eventFilter(QObject *watched, QEvent *event) {
    // Wheel events on the combo are consumed by returning true; every other event goes to the
    // default filter.
    if (watched == scaleCombo && event->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, event);
}
