/*
 * Builds the dynamics table. It picks the form's main graphs by key, labels each from its title,
 * and lays out one line per year and main graph holding that year's class totals.
 */
#include "YearDynamics.h"

namespace dynamics {

const QStringList &mainGraphKeys() {
    static const QStringList keys{QStringLiteral("generated"),  QStringLiteral("received"),
                                  QStringLiteral("used"),       QStringLiteral("neutralised"),
                                  QStringLiteral("handedOver"), QStringLiteral("placedOnOwnSites"),
                                  QStringLiteral("stockAtEnd")};
    return keys;
}

QList<int> mainGraphs(const wasteform::Form &form) {
    QList<int> graphs;
    for (int i = 0; i < form.size(); ++i)
        if (mainGraphKeys().contains(form.graph(i).key)) graphs << i;
    return graphs;
}

// The title "A|всего|2" splits into three levels. The last is dropped, the rest are trimmed, and
// "всего" is removed (an exact, lower-case match), giving "2. A" with the graph's own number.
QString graphLabel(const wasteform::Graph &graph) {
    // The title's levels without the number at its end; "всего" says nothing on its own.
    QStringList levels = graph.title.split(u'|');
    levels.removeLast();
    for (QString &level : levels)
        level = level.trimmed();
    levels.removeAll(QStringLiteral("всего"));
    return QStringLiteral("%1. %2").arg(graph.number).arg(levels.join(QStringLiteral(", ")));
}

const QStringList &classNames() {
    static const QStringList names{QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                   QStringLiteral("IV"), QStringLiteral("V")};
    return names;
}

// The lines are the head plus one per year and main graph, with years outer: 3 years with 7 main
// graphs give 22 lines. Each line's value cells follow year.totals in order.
QList<QVariantList> table(const wasteform::Form &form, const Years &years) {
    QVariantList head{QStringLiteral("Год"), QStringLiteral("Графа")};
    for (const QString &name : classNames())
        head << QStringLiteral("%1 класс").arg(name);
    head << QStringLiteral("Всего");
    QList<QVariantList> lines{head};
    const QList<int> graphs = mainGraphs(form);
    for (const YearTotals &year : years)
        for (int g : graphs) {
            QVariantList line{year.year, graphLabel(form.graph(g))};
            for (const Quantities &total : year.totals)
                line << total.value(g);
            lines << line;
        }
    return lines;
}

} // namespace dynamics
