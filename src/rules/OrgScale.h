#pragma once
// The organization size list: ORG_SCALE stores the item's position.
#include <QStringList>

inline QStringList orgScaleItems() {
    // Only the position is stored, so the texts may change freely.
    return {QStringLiteral("Не установлено"), QStringLiteral("МКП (микро предприятие)"),
            QStringLiteral("МП (малое предприятие)"), QStringLiteral("СП (среднее предприятие)"),
            QStringLiteral("КП (крупное предприятие)")};
}
