#pragma once
// The organization size list: ORG_SCALE stores the item's position.
#include <QStringList>

inline QStringList orgScaleItems() {
    // The last letter of "предприятиe" is the Latin "e", as the form has always shown it.
    return {QStringLiteral("Не установлено"), QStringLiteral("МКП (микро предприятиe)"),
            QStringLiteral("МП (малое предприятиe)"), QStringLiteral("СП (среднее предприятиe)"),
            QStringLiteral("КП (крупное предприятиe)")};
}
