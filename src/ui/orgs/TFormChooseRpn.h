#pragma once
// Picks the territorial body of Rosprirodnadzor by its short name.
#include "common/Env.h"

#include <QDialog>

class RpnTable;
class QListWidget;
class QPushButton;

class TFormChooseRpn : public QDialog {
    Q_OBJECT
public:
    // `current`: the short name to highlight when the dialog opens; nothing is highlighted when
    // it matches no entry exactly.
    TFormChooseRpn(Env &env, const RpnTable &table, const QString &current, QWidget *parent = nullptr);

    // The highlighted short name; empty when nothing is highlighted.
    QString chosen() const;

    QListWidget *sLBRpn = nullptr;
    QPushButton *sb_apply = nullptr, *sb_Close = nullptr;

public slots:
    void sb_applyClick();

private:
    Env &m_env;
};
