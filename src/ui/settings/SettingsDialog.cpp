/*
 * Builds the settings window from seven check boxes in three groups, and moves values between
 * settings.ini, the boxes and the registered targets. load reads the file into the boxes and
 * applies what the boxes then hold. acceptSettings applies the boxes, merges them into a freshly
 * read ini and saves it; it reports a failed save but closes anyway. apply records the values as
 * applied and hands them to each target in the order they were added, so targets must be added
 * before load. An event filter makes the first box's wrapped caption clickable.
 */
#include "settings/SettingsDialog.h"

#include "IniFile.h"
#include "settings/SettingsTarget.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Makes a named check box and adds it to the layout, whose widget then becomes its parent, so no
// parent is passed here.
QCheckBox *box(const char *name, const QString &caption, QLayout *layout) {
    auto *b = new QCheckBox(caption);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}
} // namespace

SettingsDialog::SettingsDialog(Env &env, QWidget *parent) : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);

    auto *common = new QGroupBox(QStringLiteral("Общие"));
    auto *commonLayout = new QHBoxLayout(common);
    // The caption is left empty because the text goes in the wrapping label beside the box.
    m_freeClass = box("sCheckEnableChangeNotZero", QString(), commonLayout);
    // A check box cannot wrap its caption; a label beside it can, and clicking it ticks the box.
    auto *freeClassText =
        new QLabel(QStringLiteral("Допускать изменение класса опасности для веществ у которых "
                                  "последняя цифра кода ФККО отлична от 0."));
    freeClassText->setWordWrap(true);
    freeClassText->setBuddy(m_freeClass);
    // The box has no caption of its own, so it takes the label's text as its accessible name.
    m_freeClass->setAccessibleName(freeClassText->text());
    // Stretch factor 1 lets the label take the rest of the row's width and wrap within it.
    commonLayout->addWidget(freeClassText, 1);
    // Watched by eventFilter, so a click on the text toggles the box.
    freeClassText->installEventFilter(this);
    m_freeClassText = freeClassText;
    layout->addWidget(common);

    auto *year = new QGroupBox(QStringLiteral("Форма 2-ТП"));
    auto *yearLayout = new QVBoxLayout(year);
    m_sum = box("sCheckVisibleFooters", QStringLiteral("Отображать суммы"), yearLayout);
    m_group = box("sCheckVisibleGroups", QStringLiteral("Отображать группы"), yearLayout);
    m_lock = box("sCheckFrozeColumns", QStringLiteral("Закрепить столбцы"), yearLayout);
    layout->addWidget(year);

    auto *quarters = new QGroupBox(QStringLiteral("Квартальные отчеты"));
    auto *quartersLayout = new QVBoxLayout(quarters);
    m_sumQ = box("sCheckVisibleFootersQ", QStringLiteral("Отображать суммы"), quartersLayout);
    m_groupQ = box("sCheckVisibleGroupsQ", QStringLiteral("Отображать группы"), quartersLayout);
    m_lockQ = box("sCheckFrozeColumnsQ", QStringLiteral("Закрепить столбцы"), quartersLayout);
    layout->addWidget(quarters);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("Принять"));
    ok->setObjectName(QStringLiteral("sB_apply"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"));
    cancel->setObjectName(QStringLiteral("sB_cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::acceptSettings);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::cancelSettings);
    // The fixed width gives the wrapped label a definite line length; the height follows the
    // layout.
    setFixedWidth(420);
}

QString SettingsDialog::file() const {
    // settings.ini lives at the path the environment resolves for that name.
    return m_env.path(QStringLiteral("settings.ini"));
}

void SettingsDialog::addTarget(SettingsTarget *target) {
    m_targets << target;
}

void SettingsDialog::setBoxes(const UserSettings &s) {
    m_freeClass->setChecked(s.enableChangeNotZero);
    m_sum->setChecked(s.year.showSum);
    m_group->setChecked(s.year.showGroup);
    m_lock->setChecked(s.year.lockColumn);
    m_sumQ->setChecked(s.quarters.showSum);
    m_groupQ->setChecked(s.quarters.showGroup);
    m_lockQ->setChecked(s.quarters.lockColumn);
}

UserSettings SettingsDialog::boxes() const {
    UserSettings s;
    s.enableChangeNotZero = m_freeClass->isChecked();
    s.year = {m_sum->isChecked(), m_group->isChecked(), m_lock->isChecked()};
    s.quarters = {m_sumQ->isChecked(), m_groupQ->isChecked(), m_lockQ->isChecked()};
    return s;
}

// m_applied is set before the targets run, so applied() already returns the new values while a
// target's applySettings is running.
void SettingsDialog::apply(const UserSettings &s) {
    m_applied = s;
    for (SettingsTarget *t : m_targets)
        t->applySettings(s);
}

void SettingsDialog::load() {
    setBoxes(readUserSettings(IniFile::load(file())));
    // What the boxes hold after reading is applied, so the applied values are exactly what the
    // window shows.
    apply(boxes());
}

void SettingsDialog::acceptSettings() {
    const UserSettings s = boxes();
    apply(s);
    // The file is read again so that sections written by others since start-up are kept.
    IniFile ini = IniFile::load(file());
    writeUserSettings(ini, s);
    // When the save fails, the settings stay applied for this session and the dialog still closes
    // after the message.
    if (!ini.save(file()))
        m_env.message(this,
                      QStringLiteral("Не удалось сохранить настройки в файл settings.ini в папке программы."),
                      QStringLiteral("Ошибка"), QMessageBox::Critical);
    accept();
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event) {
    // The wrapped caption ticks its box as a check box's own caption does.
    if (watched == m_freeClassText && event->type() == QEvent::MouseButtonRelease) m_freeClass->toggle();
    // The event is still passed on after the toggle, not swallowed.
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::cancelSettings() {
    reject();
}
