#pragma once
#include "common/Env.h"

#include <QDialog>

// "О программе": the program and reference data versions and the support site.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(Env &env, const QString &productVersion, const QString &referenceVersion,
                QWidget *parent = nullptr);
};
