/*
 * Reads each column and total title from the standard waste form, so the grids and the paper form
 * word them alike.
 */
#include "WasteTitles.h"

#include "WasteForm.h"

namespace wastetitles {

QString name() {
    return wasteform::standard().nameTitle();
}

QString code() {
    return wasteform::standard().codeTitle();
}

QString dangerClass() {
    return wasteform::standard().classTitle();
}

// Graph numbers count from 1, while the form's graphs count from 0.
QString graph(int graph, bool quarterly) {
    return wasteform::standard().graph(graph - 1).titleFor(quarterly ? wasteform::TableKind::Quarter
                                                                     : wasteform::TableKind::Year);
}

const QStringList &totalLabels() {
    return wasteform::Form::totalLabels();
}

} // namespace wastetitles
