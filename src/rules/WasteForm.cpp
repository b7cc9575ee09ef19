/*
 * Defines the one standard form as a list of Graph values and checks it in the Form constructor.
 * `entered` fills in a graph the user types, and `computed` adds its terms and quarterly rounding
 * to one. The constructor refuses a list whose size, numbering or terms would break the single
 * pass in order that computes the graphs. It also caches the column names and computed indexes
 * that the accessors return. standard builds the form on its first call and returns the same
 * object afterwards.
 */
#include "WasteForm.h"

#include <stdexcept>

namespace wasteform {

// Each term must name an existing graph other than its own. A term naming a later graph is allowed
// only when that graph is entered. Graph 7 sums the later graphs 8–11, which is accepted because
// they are entered. Graph 15 names the computed graph 7, which comes before it.
Form::Form(QList<Graph> graphs) : m_graphs(std::move(graphs)) {
    // Quantities keep their "empty" marks in one 64-bit word.
    if (m_graphs.size() > 64) throw std::invalid_argument("a form of more than 64 graphs");
    for (int i = 0; i < m_graphs.size(); ++i) {
        const Graph &g = m_graphs[i];
        if (g.number != i + 1) throw std::invalid_argument("graphs are numbered 1..n in order");
        for (const Term &t : g.sumOf)
            if (t.graph < 1 || t.graph > m_graphs.size() || t.graph == g.number ||
                (t.graph > g.number && m_graphs[t.graph - 1].computed()))
                throw std::invalid_argument("a computed graph's term names no graph computed before it");
        m_columns << g.column;
        if (g.computed()) m_computed << i;
    }
}

// Linear search. The first match ignoring letter case wins, and -1 means none.
int Form::indexOfColumn(const QString &column) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Keys are matched exactly, letter case included.
int Form::indexOfKey(const QString &key) const {
    for (int i = 0; i < m_graphs.size(); ++i)
        if (m_graphs[i].key == key) return i;
    return -1;
}

QString Form::nameTitle() const {
    return QStringLiteral("Наименование видов отходов, сгруппированных по классам опасности для окружающей "
                          "природной среды | Б");
}

QString Form::codeTitle() const {
    return QStringLiteral("Код отхода по федеральному классификационному каталогу|В");
}

QString Form::classTitle() const {
    return QStringLiteral(
        "Принадлежность к группе опасных свойств отходов из паспорта опасного отхода (№ группы)|Г");
}

// Built once and shared. There are five hazard-class totals in order, then the grand total last.
const QStringList &Form::totalLabels() {
    static const QStringList labels = {
        QStringLiteral("Всего по I классу опасности"),   QStringLiteral("Всего по II классу опасности"),
        QStringLiteral("Всего по III классу опасности"), QStringLiteral("Всего по IV классу опасности"),
        QStringLiteral("Всего по V классу опасности"),   QStringLiteral("ВСЕГО")};
    return labels;
}

namespace {

// Texts are read as UTF-8. Without quarterTitle the field stays empty, so titleFor falls back to
// the yearly title.
Graph entered(int number, const char *key, const char *title, const char *column, const char *element,
              const char *quarterTitle = nullptr) {
    Graph g;
    g.number = number;
    g.key = QString::fromUtf8(key);
    g.title = QString::fromUtf8(title);
    if (quarterTitle) g.quarterTitle = QString::fromUtf8(quarterTitle);
    g.column = QString::fromUtf8(column);
    g.element = QString::fromUtf8(element);
    return g;
}

// yearRounding keeps its default of three places, and only the quarterly rounding is set here.
Graph computed(Graph g, QList<Term> sumOf, Rounding quarterRounding = Rounding::None) {
    g.sumOf = std::move(sumOf);
    g.quarterRounding = quarterRounding;
    return g;
}

} // namespace

const Form &standard() {
    // A function-local static, built on the first call, so a definition the constructor refuses
    // throws there. Graph 15 is 1 + 2 + 3 − 5 − 6 − 7 − 14. For example, with stock 10, generated
    // 5, received 2, used 3, neutralised 1, handed over 4 and buried 2, it gives 10 + 5 + 2 − 3 −
    // 1 − 4 − 2 = 7.
    static const Form form({
        entered(1, "stockAtStart", "Наличие отходов на начало отчетного года|1", "GARBAGEONSTARTPERIOD",
                "TP2_BP_ACCUM_WASTE"),
        entered(2, "generated", "Образование отходов за отчетный год|2", "GARBAGEFORPERIOD", "TP2_FORMING",
                "Образование отходов за отчетный квартал|2"),
        entered(3, "received", "Поступление отходов из других организаций|всего|3",
                "GARBAGEFROMOTHERORGTOTAL", "TP2_ARRIVAL"),
        entered(4, "receivedByImport", "Поступление отходов из других организаций|в т.ч. по импорту|4",
                "GARBAGEFROMOTHERORGIMPORT", "TP2_IMP_ARRIVAL"),
        entered(5, "used", "Использование отходов|5", "GARBAGEUSING", "TP2_ISPOTX"),
        entered(6, "neutralised", "Обезвреживание отходов|6", "GARBAGEINACTIVE", "TP2_SOTX"),
        computed(entered(7, "handedOver", "Передача отходов другим организациям|всего|7",
                         "GARBAGETOOTHERORGTOTAL", "TP2_TRANSF"),
                 {{8, 1}, {9, 1}, {10, 1}, {11, 1}}),
        entered(8, "handedOverForUse", "Передача отходов другим организациям|из них:|для использования|8",
                "GARBAGETOOTHERORGTOUSING", "TP2_TR_ISPOTX"),
        entered(9, "handedOverForNeutralising",
                "Передача отходов другим организациям|из них:|для обезвреживания|9",
                "GARBAGETOOTHERORGTOINACTIVE", "TP2_TR_SOTX"),
        entered(10, "handedOverForStorage", "Передача отходов другим организациям|из них:|для хранения|10",
                "GARBAGETOOTHERORGTOSTORAGE", "TP2_TR_STOR"),
        entered(11, "handedOverForBurial", "Передача отходов другим организациям|из них:|для захоронения|11",
                "GARBAGETOOTHERORGTOBURIAL", "TP2_TR_DISP"),
        computed(entered(12, "placedOnOwnSites",
                         "Размещение отходов на собственных объектах за отчетный год|всего|12",
                         "GARBAGEONOWNOBJECTSTOTAL", "TP2_RAZM",
                         "Размещение отходов на собственных объектах за отчетный квартал|всего|12"),
                 {{13, 1}, {14, 1}}),
        entered(13, "storedOnOwnSites",
                "Размещение отходов на собственных объектах за отчетный год|из них:|хранение|13",
                "GARBAGEONOWNOBJECTSTOSTORAGE", "TP2_RAZM_STOR",
                "Размещение отходов на собственных объектах за отчетный квартал|из них:|хранение|13"),
        entered(14, "buriedOnOwnSites",
                "Размещение отходов на собственных объектах за отчетный год|из них:|захоронение|14",
                "GARBAGEONOWNOBJECTSTOBURIAL", "TP2_RAZM_DISP",
                "Размещение отходов на собственных объектах за отчетный квартал|из них:|захоронение|14"),
        // Graphs 4 and 13 are parts of 3 and 12 and do not enter the stock.
        computed(entered(15, "stockAtEnd", "Наличие на предприятии на конец отчетного года |15",
                         "GARBAGEONENDPERIOD", "TP2_ACCUM_WASTE",
                         "Наличие на предприятии на конец отчетного квартала (СПРАВОЧНО)|15"),
                 {{1, 1}, {2, 1}, {3, 1}, {5, -1}, {6, -1}, {7, -1}, {14, -1}}, Rounding::TenPlaces),
    });
    return form;
}

} // namespace wasteform
