#pragma once
#include "tables/CatalogueDialog.h"

// "Федеральный Классификационный Каталог Отходов" for the current quarter's table: a new row
// takes the quarter and the object of negative impact the user was on.
class QuarterCatalogueDialog : public CatalogueDialog {
    Q_OBJECT
public:
    QuarterCatalogueDialog(Env &env, Databases &databases, YearSelection selection, int quarter,
                           QuarterTable &table, QWidget *parent = nullptr);
};
