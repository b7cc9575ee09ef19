/*
 * Builds the two dialogs the objects manager opens: one asks for a name, and one edits an object's
 * name, address, OKATO and OKTMO. The edit dialog writes nothing to the database by itself. Its
 * owner sets store, which runs on accept before the dialog closes. OKATO is filled through a
 * territory picker and OKTMO is read-only, so both codes change only by picking or by copying from
 * the reporting year.
 */
#include "objects/ObjectDialogs.h"

#include "Requisites.h"
#include "Selection.h"
#include "TDM.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "orgs/RequisitesFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formfields;

namespace {
// The columns hold 255 characters: a longer text is refused while typing, not when storing.
constexpr int kColumnLength = 255;

QPushButton *button(const char *name, const QString &caption) {
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Whitespace counts as blank, so with the text "  " the button is disabled. The connection uses
// apply as its context. update also runs once right away, so the button starts in the state that
// matches the initial text.
void enableWhileNotBlank(QLineEdit *edit, QPushButton *apply) {
    auto update = [edit, apply] { apply->setEnabled(!edit->text().trimmed().isEmpty()); };
    QObject::connect(edit, &QLineEdit::textChanged, apply, update);
    update();
}
} // namespace

TFormChooseName::TFormChooseName(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormChooseName"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    auto *label = new QLabel(QStringLiteral("Введите название"));
    sName = new QLineEdit;
    sName->setObjectName(QStringLiteral("sName"));
    sName->setMaxLength(kColumnLength);
    sName->setAccessibleName(QStringLiteral("Введите название"));
    label->setBuddy(sName);
    layout->addWidget(label);
    layout->addWidget(sName);
    // Default button, so Enter accepts, but only while the name is not blank.
    sb_apply = button("sb_apply", QStringLiteral("Выбрать"));
    sb_apply->setDefault(true);
    sb_close = button("sb_close", QStringLiteral("Закрыть"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(sb_apply);
    row->addWidget(sb_close);
    layout->addLayout(row);
    connect(sb_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::reject);
    enableWhileNotBlank(sName, sb_apply);
    setMinimumWidth(420);
}

QString TFormChooseName::name() const {
    return sName->text();
}

TFormEditObject::TFormEditObject(Env &env, TDM &dm, Selection &selection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_env(env), m_dm(dm), m_sel(selection) {
    setObjectName(QStringLiteral("FormEditObject"));
    setWindowTitle(QStringLiteral("Изменение параметров объекта"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *group = new QGroupBox(QStringLiteral("Параметры объекта"));
    QFormLayout *f = newForm(group);
    sEditObjName = addText(f, "sEditObjName", QStringLiteral("Название:"), kColumnLength);
    sEditObjAddress = addText(f, "sEditObjAddress", QStringLiteral("Адрес:"), kColumnLength);
    // The pick gets both edits, so choosing a territory can set OKATO and OKTMO together.
    sEditObjOKATO = addPicked(f, "sEditObjOKATO", QStringLiteral("ОКАТО"), this, [this] {
        guarded(m_env, this,
                [this] { requisites::pickTerritory(m_env, m_dm, this, sEditObjOKATO, sEditObjOKTMO); });
    });
    sEditObjOKTMO = addText(f, "sEditObjOKTMO", QStringLiteral("ОКТМО:"));
    // Read-only, so OKTMO follows the picked territory or the copied year instead of being typed.
    sEditObjOKTMO->setReadOnly(true);
    layout->addWidget(group);
    // The caption breaks across two lines, so the accessible name gives it on one line.
    sb_copyFromYear = button("sb_copyFromYear", QStringLiteral("Копировать \r\nс отчетного периода"));
    sb_copyFromYear->setAccessibleName(QStringLiteral("Копировать с отчетного периода"));
    sb_apply = button("sb_apply", QStringLiteral("Принять"));
    sb_apply->setDefault(true);
    sb_cancel = button("sb_cancel", QStringLiteral("Отменить"));
    auto *row = new QHBoxLayout;
    row->addWidget(sb_copyFromYear);
    row->addStretch();
    row->addWidget(sb_apply);
    row->addWidget(sb_cancel);
    layout->addLayout(row);
    connect(sb_copyFromYear, &QPushButton::clicked, this, &TFormEditObject::sb_copyFromYearClick);
    // store runs first. If it throws, accept is not reached and the dialog stays open with what
    // was typed. With no store set, Accept just closes.
    connect(sb_apply, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] {
                if (store) store();
                accept();
            }));
    connect(sb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accept stays disabled while the name is blank, whatever the other fields hold.
    enableWhileNotBlank(sEditObjName, sb_apply);
    setMinimumWidth(560);
}

void TFormEditObject::sb_copyFromYearClick() {
    // Reads the organization's year record. The name comes from the selected organization's SNAME
    // field, and the address parts and codes come from this year row.
    const MemTable *year = m_dm.DataSetOrgYears();
    auto text = [year](const char *field) { return fieldText(year->value(QLatin1String(field))); };
    put(sEditObjName, fieldText(m_sel.org(QStringLiteral("SNAME"))));
    // The address is assembled from the year's index, address and street. With the 255-character
    // column, a 300-character result, for example, goes only into the warning's details and the
    // field keeps its old text.
    const QString address = objectAddress(text("ADDJ_INDEX"), text("ADDRESS"), text("ADDJ_STREET"));
    // The year's parts together can be longer than the object's column: never cut one silently.
    if (address.size() > sEditObjAddress->maxLength())
        m_env.message(this,
                      QStringLiteral("Адрес отчетного периода длиннее %1 символов и не помещается в адрес "
                                     "объекта, поэтому адрес объекта не изменен. Полный адрес приведен в "
                                     "подробностях: сократите его и введите в поле «Адрес».")
                          .arg(sEditObjAddress->maxLength()),
                      QStringLiteral("Сообщение"), QMessageBox::Warning, QMessageBox::Ok, address);
    else
        put(sEditObjAddress, address);
    // OKATO and OKTMO are copied as they are, and OKTMO is filled here even though the user cannot
    // type into it.
    put(sEditObjOKATO, text("OKATO"));
    put(sEditObjOKTMO, text("OKTMO"));
}
