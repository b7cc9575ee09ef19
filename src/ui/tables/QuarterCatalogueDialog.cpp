/*
 * The catalogue dialog for the quarterly table: a CatalogueDialog given the table, year selection
 * and quarter.
 */
#include "tables/QuarterCatalogueDialog.h"

QuarterCatalogueDialog::QuarterCatalogueDialog(Env &env, Databases &databases, YearSelection selection,
                                               int quarter, QuarterTable &table, QWidget *parent)
    : CatalogueDialog(env, databases, table, selection, quarter, parent) {
    setObjectName(QStringLiteral("FormFKKOQ"));
}
