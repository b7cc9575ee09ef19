/*
 * Edits an object's name, address, OKATO and OKTMO in a fixed-size dialog. The text fields are
 * limited to the column length while typing, and OKTMO is read-only, so it changes only through
 * the territory picker or by copying from the reporting period. Accept calls the `store` callback
 * when one is set and then closes the dialog; errors from storing and from the picker go through
 * the error guard instead of leaving the slot. Copying fills the fields from the selected
 * organization and the reporting period, but never cuts an address that does not fit.
 */
#include "objects/EditObjectDialog.h"

#include "Databases.h"
#include "Requisites.h"
#include "Selection.h"
#include "common/DialogButtons.h"
#include "common/ErrorBoundary.h"
#include "common/FormFields.h"
#include "orgs/RequisitesFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formfields;
using dialogbuttons::button;
using dialogbuttons::enableWhileNotBlank;

namespace {
// The columns hold 255 characters: a longer text is refused while typing, not when storing.
constexpr int kColumnLength = 255;
} // namespace

EditObjectDialog::EditObjectDialog(Env &env, Databases &databases, Selection &selection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_env(env), m_databases(databases), m_sel(selection) {
    setObjectName(QStringLiteral("FormEditObject"));
    setWindowTitle(QStringLiteral("Изменение параметров объекта"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *group = new QGroupBox(QStringLiteral("Параметры объекта"));
    QFormLayout *f = newForm(group);
    nameEdit = addText(f, "sEditObjName", QStringLiteral("Название:"), kColumnLength);
    addressEdit = addText(f, "sEditObjAddress", QStringLiteral("Адрес:"), kColumnLength);
    // The picker fills both OKATO and OKTMO from the chosen territory; a failure is shown by the
    // guard instead of propagating out of the click.
    okatoEdit = addPicked(f, "sEditObjOKATO", QStringLiteral("ОКАТО"), this, [this] {
        guarded(m_env, this,
                [this] { requisites::pickTerritory(m_env, m_databases, this, okatoEdit, oktmoEdit); });
    });
    oktmoEdit = addText(f, "sEditObjOKTMO", QStringLiteral("ОКТМО:"));
    oktmoEdit->setReadOnly(true);
    layout->addWidget(group);
    // The line break splits the caption over two lines; the accessible name gives the same text
    // without it.
    copyFromYearButton = button("sb_copyFromYear", QStringLiteral("Копировать \r\nс отчетного периода"));
    copyFromYearButton->setAccessibleName(QStringLiteral("Копировать с отчетного периода"));
    acceptButton = button("sb_apply", QStringLiteral("Принять"));
    acceptButton->setDefault(true);
    cancelButton = button("sb_cancel", QStringLiteral("Отменить"));
    auto *row = new QHBoxLayout;
    row->addWidget(copyFromYearButton);
    row->addStretch();
    row->addWidget(acceptButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);
    connect(copyFromYearButton, &QPushButton::clicked, this, &EditObjectDialog::copyFromYear);
    // `store` is optional: without it, Accept only closes the dialog.
    connect(acceptButton, &QPushButton::clicked, this, guardedSlot(m_env, this, [this] {
                if (store) store();
                accept();
            }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Accept stays disabled while the name is blank.
    enableWhileNotBlank(nameEdit, acceptButton);
    setMinimumWidth(560);
}

void EditObjectDialog::copyFromYear() {
    const MemTable *year = m_databases.years();
    // Reads a named field of the reporting period's record as text.
    auto text = [year](const char *field) { return fieldText(year->value(QLatin1String(field))); };
    // The name comes from the selected organization's SNAME; the address parts and the codes come
    // from the reporting period.
    put(nameEdit, fieldText(m_sel.org(QStringLiteral("SNAME"))));
    const QString address = objectAddress(text("ADDJ_INDEX"), text("ADDRESS"), text("ADDJ_STREET"));
    // The year's parts together can be longer than the object's column: never cut one silently.
    if (address.size() > addressEdit->maxLength())
        m_env.message(this,
                      QStringLiteral("Адрес отчетного периода длиннее %1 символов и не помещается в адрес "
                                     "объекта, поэтому адрес объекта не изменен. Полный адрес приведен в "
                                     "подробностях: сократите его и введите в поле «Адрес».")
                          .arg(addressEdit->maxLength()),
                      QStringLiteral("Сообщение"), QMessageBox::Warning, QMessageBox::Ok, address);
    else
        put(addressEdit, address);
    // The codes are copied as they are, OKTMO included even though the user cannot edit it.
    put(okatoEdit, text("OKATO"));
    put(oktmoEdit, text("OKTMO"));
}
