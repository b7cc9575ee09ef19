#pragma once
// "Настройки": the seven switches of settings.ini. Made once at start-up; loading applies the
// stored values to every target, so they take effect without the window being shown.
#include "UserSettings.h"
#include "common/Env.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class SettingsTarget;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(Env &env, QWidget *parent = nullptr);

    // Targets are applied in the order they were added.
    void addTarget(SettingsTarget *target);
    // Reads settings.ini into the boxes and applies them.
    void load();
    UserSettings boxes() const;
    const UserSettings &applied() const { return m_applied; }

    void acceptSettings();
    void cancelSettings();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBoxes(const UserSettings &s);
    void apply(const UserSettings &s);
    QString file() const;

    Env &m_env;
    QList<SettingsTarget *> m_targets;
    UserSettings m_applied;
    QCheckBox *m_freeClass;
    QObject *m_freeClassText;
    QCheckBox *m_sum, *m_group, *m_lock;
    QCheckBox *m_sumQ, *m_groupQ, *m_lockQ;
};
