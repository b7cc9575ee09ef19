#pragma once
// Building the stored fields of organization and year requisites; the form codes, which an
// organization and each of its years keep alike.
#include "FieldValue.h"

#include <QDate>
#include <QString>

namespace requisitecolumns {

inline FieldValue text(const char *column, const char *label, const QString &value) {
    return FieldValue{QLatin1String(column), QString::fromUtf8(label), value};
}

// A cleared date is stored as empty: leaving the column alone would bring the old date back.
inline QVariant date(const QDate &d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

template <class Requisites> FieldValues codeValues(const Requisites &r) {
    return {
        text("OKPO", "Код организации по ОКПО", r.okpo),
        text("OKVED", "Код вида деятельности по ОКВЭД", r.okved),
        text("OKONH", "Код отрасли по ОКОНХ", r.okonh),
        text("OKATO", "Код территории по ОКАТО", r.okato),
        text("OKTMO", "Код территории по ОКТМО", r.oktmo),
        text("OKOGU", "Код министерства, органа управления по ОКОГУ", r.okogu),
        text("OKOPF", "Код организационно-правовой формы по ОКОПФ", r.okopf),
        text("OKFS", "Код формы собственности по ОКФС", r.okfs),
    };
}

} // namespace requisitecolumns
