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
    OrgNameEdit = addText(f, "OrgNameEdit", QStringLiteral("Наименование организации:"), 150);
    OrgSNameEdit = addText(f, "OrgSNameEdit", QStringLiteral("Краткое наименование:"), 150);
    OrgInnEdit = addText(f, "OrgInnEdit", QStringLiteral("ИНН организации:"), 12, Input::Digits);
    OrgKppEdit = addText(f, "OrgKppEdit", QStringLiteral("КПП организации:"), 9, Input::Digits);
    OrgIndexEdit = addText(f, "OrgIndexEdit", QStringLiteral("Индекс:"), 6, Input::Digits);
    OrgAdrEdit = addText(f, "OrgAdrEdit", QStringLiteral("Адрес (район/насел. пункт):"), 255);
    OrgStreetEdit = addText(f, "OrgStreetEdit", QStringLiteral("Улица, № дома, корпус:"), 128);
    OrgTelEdit = addText(f, "OrgTelEdit", QStringLiteral("Телефон:"), 50);
    OrgDirEdit = addText(f, "OrgDirEdit", QStringLiteral("Руководитель организации:"), 150, Input::Free,
                         QStringLiteral("(Фамилия, Имя, Отчество)"));
    OrgSizeEdit = new QComboBox;
    OrgSizeEdit->setObjectName(QStringLiteral("OrgSizeEdit"));
    OrgSizeEdit->addItems(orgScaleItems());
    OrgSizeEdit->setFocusPolicy(Qt::StrongFocus);
    OrgSizeEdit->installEventFilter(this); // the mouse wheel must never change the size
    addRow(f, QStringLiteral("Размер и численность"), OrgSizeEdit);
    regDateField = requisites::addDate(f, "sRegDate", QStringLiteral("Дата регистрации:"));
    individualCheck = new QCheckBox(QStringLiteral("Иностранное физ. лицо"));
    individualCheck->setObjectName(QStringLiteral("sCBIndivid"));
    separateDivisionCheck = new QCheckBox(QStringLiteral("Обособленное подразделение"));
    separateDivisionCheck->setObjectName(QStringLiteral("sCBSepDiv"));
    f->addRow(QString(), individualCheck);
    f->addRow(QString(), separateDivisionCheck);
    layout->addWidget(info);

    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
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
    load();
}

QHash<QString, QWidget *> OrgRequisitesDialog::problemFields() const {
    return {{QStringLiteral("SNAME"), OrgSNameEdit}, {QStringLiteral("INN"), OrgInnEdit},
            {QStringLiteral("KPP"), OrgKppEdit},     {QStringLiteral("ADDJ_INDEX"), OrgIndexEdit},
            {QStringLiteral("ADDRESS"), OrgAdrEdit}, {QStringLiteral("ADDJ_STREET"), OrgStreetEdit}};
}

void OrgRequisitesDialog::load() {
    // The current organization as it is stored now: another workstation may have changed it since
    // it was chosen.
    m_row.readOrThrow(m_databases.dataConnection(), m_sel.orgId());
    auto value = [this](const char *field) { return m_row.value(QLatin1String(field)); };
    auto text = [&value](const char *field) { return fieldText(value(field)); };
    const std::pair<QLineEdit *, const char *> fields[] = {{OrgNameEdit, "NAME"},
                                                           {OrgSNameEdit, "SNAME"},
                                                           {OrgInnEdit, "INN"},
                                                           {OrgKppEdit, "KPP"},
                                                           {OrgIndexEdit, "ADDJ_INDEX"},
                                                           {OrgAdrEdit, "ADDRESS"},
                                                           {OrgStreetEdit, "ADDJ_STREET"},
                                                           {OrgTelEdit, "PHONENUMBER"},
                                                           {OrgDirEdit, "DIRECTOR"},
                                                           {okpoEdit, "OKPO"},
                                                           {okvedEdit, "OKVED"},
                                                           {okatoEdit, "OKATO"},
                                                           {oktmoEdit, "OKTMO"},
                                                           {okonhEdit, "OKONH"},
                                                           {okoguEdit, "OKOGU"},
                                                           {okfsEdit, "OKFS"},
                                                           {okopfEdit, "OKOPF"}};
    for (const auto &[edit, field] : fields)
        put(edit, text(field));
    OrgSizeEdit->setCurrentIndex(std::clamp(value("ORG_SCALE").toInt(), 0, 4));
    regDateField->setDate(value("REG_DATE").toDate());
    individualCheck->setChecked(value("FINDIVID").toInt() != 0);
    separateDivisionCheck->setChecked(value("SEP_DIV").toInt() != 0);
    m_row.setShown(orgRequisiteValues(requisites()));
}

OrgRequisites OrgRequisitesDialog::requisites() const {
    OrgRequisites r;
    r.name = OrgNameEdit->text();
    r.shortName = OrgSNameEdit->text();
    r.inn = OrgInnEdit->text();
    r.kpp = OrgKppEdit->text();
    r.index = OrgIndexEdit->text();
    r.address = OrgAdrEdit->text();
    r.street = OrgStreetEdit->text();
    r.director = OrgDirEdit->text();
    r.phone = OrgTelEdit->text();
    r.scale = OrgSizeEdit->currentIndex();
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
    if (!orgNameGiven(r)) {
        m_env.message(this, QStringLiteral("Поле {Наименование организации} не может быть пустым."),
                      QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    if (!requisites::goOnDespite(m_env, this, orgFormProblems(r), problemFields())) return;
    // Only what the user changed is written; a field changed meanwhile elsewhere stops the save
    // with the stored values named, and the dialog stays open with what the user typed.
    m_row.save(m_databases.dataConnection(), orgRequisiteValues(r));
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
    if (watched == OrgSizeEdit && event->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, event);
}
