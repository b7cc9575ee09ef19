#pragma once
#include "common/Env.h"

#include <QDialog>

// "О программе": the program and reference data versions and the support site.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    TFormAbout(Env &env, const QString &productVersion, const QString &referenceVersion,
               QWidget *parent = nullptr);
};
