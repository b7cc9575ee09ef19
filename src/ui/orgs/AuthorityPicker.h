#pragma once
// Picks the territorial body of Rosprirodnadzor by its short name.
#include "common/Env.h"

#include <QDialog>

class RpnTable;
class QListWidget;
class QPushButton;

class AuthorityPicker : public QDialog {
    Q_OBJECT
public:
    // `current`: the short name to highlight when the dialog opens; nothing is highlighted when
    // it matches no entry exactly.
    AuthorityPicker(Env &env, const RpnTable &table, const QString &current, QWidget *parent = nullptr);

    // The highlighted short name; empty when nothing is highlighted.
    QString chosen() const;

    QListWidget *authorityList = nullptr;
    QPushButton *acceptButton = nullptr, *closeButton = nullptr;

public slots:
    void acceptChoice();

private:
    Env &m_env;
};
