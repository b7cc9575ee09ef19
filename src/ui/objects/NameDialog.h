#pragma once
// Asks the objects manager for the name of a new object.
#include <QDialog>

class QLineEdit;
class QPushButton;

// A name, confirmed only while it is not blank.
class NameDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameDialog(QWidget *parent = nullptr);
    QString name() const;

    QLineEdit *nameEdit;
    QPushButton *acceptButton, *closeButton;
};
