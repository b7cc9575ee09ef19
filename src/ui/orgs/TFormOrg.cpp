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
#include "orgs/TFormOKATOPick.h"
#include "orgs/TFormOKOGU.h"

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
    : QDialog(parent), m_env(env), m_dm(dm), m_sel(selection) {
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
    sRegDate = new DateField;
    sRegDate->setObjectName(QStringLiteral("sRegDate"));
    sRegDate->setMinimumDate(QDate(2000, 1, 1));
    sRegDate->setHighlighted(true);
    addRow(f, QStringLiteral("Дата регистрации:"), sRegDate);
    sCBIndivid = new QCheckBox(QStringLiteral("Иностранное физ. лицо"));
    sCBIndivid->setObjectName(QStringLiteral("sCBIndivid"));
    sCBSepDiv = new QCheckBox(QStringLiteral("Обособленное подразделение"));
    sCBSepDiv->setObjectName(QStringLiteral("sCBSepDiv"));
    f->addRow(QString(), sCBIndivid);
    f->addRow(QString(), sCBSepDiv);
    layout->addWidget(info);

    auto *codes = new QGroupBox(QStringLiteral("Коды формы"));
    f = newForm(codes);
    EditOKPO = addText(f, "EditOKPO", QStringLiteral("Код организации по ОКПО:"), 50, Input::Digits);
    EditOKVED = addText(f, "EditOKVED", QStringLiteral("Код вида деятельности по ОКВЭД:"), 50);
    EditOKATO = addPicked(f, "EditOKATO", QStringLiteral("Код территории по ОКАТО:"), this,
                          [this] { EditOKATOButtonClick(); });
    EditOKTMO = addText(f, "EditOKTMO", QStringLiteral("Код территории по ОКТМО:"));
    EditOKTMO->setReadOnly(true);
    layout->addWidget(codes);

    // Codes that the form no longer shows: loaded and written back unchanged.
    auto *hidden = new QGroupBox(this);
    hidden->hide();
    f = newForm(hidden);
    EditOKONH = addText(f, "EditOKONH", QStringLiteral("Код отрасли по ОКОНХ:"));
    EditOKOGU = addPicked(f, "EditOKOGU", QStringLiteral("Код министерства, органа управления по ОКОГУ:"),
                          this, [this] { EditOKOGUButtonClick(); });
    EditOKFS = addText(f, "EditOKFS", QStringLiteral("Код формы собственности по ОКФС:"));
    EditOKOPF = addText(f, "EditOKOPF", QStringLiteral("Код организационно-правовой формы по ОКОПФ:"));

    sb_apply = new QPushButton(QStringLiteral("Применить"));
    sb_apply->setObjectName(QStringLiteral("sb_apply"));
    sb_apply->setDefault(true);
    sb_cancel = new QPushButton(QStringLiteral("Отмена"));
    sb_cancel->setObjectName(QStringLiteral("sb_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_apply);
    buttons->addWidget(sb_cancel);
    layout->addLayout(buttons);
    connect(sb_apply, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] { sb_applyClick(); }));
    connect(sb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(620);
    load();
}

void TFormOrg::load() {
    // The current organization as it was loaded, wherever the organization list's cursor is.
    auto value = [this](const char *field) { return m_sel.org(QLatin1String(field)); };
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
    OrgSizeEdit->setCurrentIndex(std::clamp(value("ORG_SCALE").toInt(), 0, 4));
    sRegDate->setDate(value("REG_DATE").toDate());
    sCBIndivid->setChecked(value("FINDIVID").toInt() != 0);
    sCBSepDiv->setChecked(value("SEP_DIV").toInt() != 0);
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
    if (!orgNameGiven(r)) {
        m_env.message(this, QStringLiteral("Поле {Наименование организации} не может быть пустым."),
                      QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    const QStringList problems = orgProblems(r);
    if (!problems.isEmpty() &&
        m_env.message(this, problemsQuestion(problems), QStringLiteral("Сообщение"), QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    orgs::updateRequisites(m_dm.ConnectionData(), orgUpdateStatement(r, m_sel.orgId()));
    m_sel.postNotice(QStringLiteral("Данные организации изменены"));
    accept();
}

void TFormOrg::EditOKATOButtonClick() {
    TFormOKATOPick picker(m_dm, this);
    if (picker.exec() == QDialog::Accepted) {
        EditOKATO->setText(picker.okato());
        EditOKTMO->setText(picker.oktmo());
    }
}

void TFormOrg::EditOKOGUButtonClick() {
    TFormOKOGU picker(m_dm, EditOKOGU, this);
    picker.exec();
}

bool TFormOrg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == OrgSizeEdit && event->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, event);
}
