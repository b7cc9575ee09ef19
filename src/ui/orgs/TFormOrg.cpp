/*
 * Edits the requisites of the organization held by Selection. load reads the stored row for
 * m_sel.orgId() into m_row, fills the widgets from it and records the values shown; sb_applyClick
 * collects the widgets into an OrgRequisites, insists on a name, lets the user stop or go on
 * despite other problems, saves through m_row, posts a notice and accepts. Buttons of the codes
 * group open the territory and OKOGU pickers, which write into the code fields. An event filter
 * keeps the mouse wheel off the size box.
 */
#include "orgs/TFormOrg.h"

#include "DateField.h"
#include "Db.h"
#include "OrgScale.h"
#include "OrgStore.h"
#include "Requisites.h"
#include "Selection.h"
#include "TDM.h"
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

TFormOrg::TFormOrg(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent), m_env(env), m_dm(dm), m_sel(selection), m_row(orgs::requisitesRow()) {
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
    // Strong focus lets the size box take focus by click or Tab, while the event filter below
    // stops wheel events.
    OrgSizeEdit->setFocusPolicy(Qt::StrongFocus);
    OrgSizeEdit->installEventFilter(this); // the mouse wheel must never change the size
    addRow(f, QStringLiteral("Размер и численность"), OrgSizeEdit);
    sRegDate = requisites::addDate(f, "sRegDate", QStringLiteral("Дата регистрации:"));
    sCBIndivid = new QCheckBox(QStringLiteral("Иностранное физ. лицо"));
    sCBIndivid->setObjectName(QStringLiteral("sCBIndivid"));
    sCBSepDiv = new QCheckBox(QStringLiteral("Обособленное подразделение"));
    sCBSepDiv->setObjectName(QStringLiteral("sCBSepDiv"));
    f->addRow(QString(), sCBIndivid);
    f->addRow(QString(), sCBSepDiv);
    layout->addWidget(info);

    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
    const requisites::CodeFields c = requisites::addCodeFields(
        this, codes, "Edit", [this] { EditOKATOButtonClick(); }, [this] { EditOKOGUButtonClick(); });
    EditOKPO = c.okpo;
    EditOKVED = c.okved;
    EditOKATO = c.okato;
    EditOKTMO = c.oktmo;
    EditOKONH = c.okonh;
    EditOKOGU = c.okogu;
    EditOKFS = c.okfs;
    EditOKOPF = c.okopf;
    layout->addWidget(codes);

    requisites::addApplyCancel(layout, this, sb_apply, sb_cancel);
    // The save runs inside the error boundary; if save throws, accept() after it is never reached
    // and the dialog stays open.
    connect(sb_apply, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sb_applyClick(); }));
    setMinimumWidth(620);
    // Loading from the constructor means a failed read throws out of the constructor to whoever
    // creates the dialog.
    load();
}

// Maps field names that orgFormProblems may report to the widgets that hold them, so goOnDespite
// can point at the field; problems on other fields get no widget.
QHash<QString, QWidget *> TFormOrg::problemFields() const {
    return {{QStringLiteral("SNAME"), OrgSNameEdit}, {QStringLiteral("INN"), OrgInnEdit},
            {QStringLiteral("KPP"), OrgKppEdit},     {QStringLiteral("ADDJ_INDEX"), OrgIndexEdit},
            {QStringLiteral("ADDRESS"), OrgAdrEdit}, {QStringLiteral("ADDJ_STREET"), OrgStreetEdit}};
}

void TFormOrg::load() {
    // The current organization as it is stored now: another workstation may have changed it since
    // it was chosen.
    m_row.readOrThrow(m_dm.ConnectionData(), m_sel.orgId());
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
                                                           {EditOKPO, "OKPO"},
                                                           {EditOKVED, "OKVED"},
                                                           {EditOKATO, "OKATO"},
                                                           {EditOKTMO, "OKTMO"},
                                                           {EditOKONH, "OKONH"},
                                                           {EditOKOGU, "OKOGU"},
                                                           {EditOKFS, "OKFS"},
                                                           {EditOKOPF, "OKOPF"}};
    for (const auto &[edit, field] : fields)
        put(edit, text(field));
    // The stored scale is clamped to 0..4, so 7 shows item 4 and -1 shows item 0.
    OrgSizeEdit->setCurrentIndex(std::clamp(value("ORG_SCALE").toInt(), 0, 4));
    sRegDate->setDate(value("REG_DATE").toDate());
    // Any non-zero stored value counts as checked.
    sCBIndivid->setChecked(value("FINDIVID").toInt() != 0);
    sCBSepDiv->setChecked(value("SEP_DIV").toInt() != 0);
    // The values recorded as shown are rebuilt from the filled widgets, not taken from the raw
    // row, so they have the same form as the values sb_applyClick passes to save.
    m_row.setShown(orgRequisiteValues(requisites()));
}

OrgRequisites TFormOrg::requisites() const {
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
    r.regDate = sRegDate->date();
    r.individual = sCBIndivid->isChecked();
    r.separateDivision = sCBSepDiv->isChecked();
    r.okpo = EditOKPO->text();
    r.okved = EditOKVED->text();
    r.okonh = EditOKONH->text();
    r.okato = EditOKATO->text();
    r.oktmo = EditOKTMO->text();
    r.okogu = EditOKOGU->text();
    r.okopf = EditOKOPF->text();
    r.okfs = EditOKFS->text();
    return r;
}

void TFormOrg::sb_applyClick() {
    const OrgRequisites r = requisites();
    // An empty name is the one problem that cannot be overridden; the dialog stays open.
    if (!orgNameGiven(r)) {
        m_env.message(this, QStringLiteral("Поле {Наименование организации} не может быть пустым."),
                      QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    // The remaining problems are put to the user; a refusal returns and keeps the dialog open.
    if (!requisites::goOnDespite(m_env, this, orgFormProblems(r), problemFields())) return;
    // Only what the user changed is written; a field changed meanwhile elsewhere stops the save
    // with the stored values named, and the dialog stays open with what the user typed.
    m_row.save(m_dm.ConnectionData(), orgRequisiteValues(r));
    // The notice is posted only after save has returned.
    m_sel.postNotice(QStringLiteral("Данные организации изменены"));
    accept();
}

void TFormOrg::EditOKATOButtonClick() {
    requisites::pickTerritory(m_env, m_dm, this, EditOKATO, EditOKTMO);
}

void TFormOrg::EditOKOGUButtonClick() {
    requisites::pickOkogu(m_env, m_dm, this, EditOKOGU);
}

bool TFormOrg::eventFilter(QObject *watched, QEvent *event) {
    // Wheel events on the size box are swallowed; every other event goes on to the base class.
    if (watched == OrgSizeEdit && event->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, event);
}
