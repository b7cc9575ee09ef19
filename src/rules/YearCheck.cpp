/*
 * Checks a reporting year against the one before it. Both years' lines are first merged by object
 * name and blank-free code. Each of this year's kinds is then checked for its opening stock and
 * its generation, and each of last year's kinds that had stock left is checked for its absence.
 * The findings are sorted for display, and the other functions read them for the export's question
 * and the problem texts.
 */
#include "YearCheck.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace yearcheck {

namespace {

// Half a thousandth, so 3.0 and 3.0004 are the same; it is also the least end stock that counts as
// left over.
constexpr double kEqual = 0.0005;

bool same(double a, double b) {
    return std::abs(a - b) < kEqual;
}

// Names and codes compared as a user reads them: blanks around a name and inside a code (the
// catalogue prints codes grouped) do not count.
QString objectKey(const QString &name) {
    return name.trimmed();
}
QString codeKey(const QString &code) {
    QString key;
    for (QChar c : code)
        if (!c.isSpace()) key += c;
    return key;
}

using Kinds = std::map<QString, KindLine>; // by code
using Objects = std::map<QString, Kinds>;  // by object name

// try_emplace keeps the first line of an object and code whole, including its ids, code text and
// name. Later lines of the same pair only add their three quantities, so a code written with and
// without blanks is one kind.
Objects byObjectAndCode(const QList<KindLine> &lines) {
    Objects objects;
    for (const KindLine &line : lines) {
        Kinds &kinds = objects[objectKey(line.object)];
        auto [at, fresh] = kinds.try_emplace(codeKey(line.code), line);
        if (fresh) continue;
        at->second.stockAtStart += line.stockAtStart;
        at->second.generated += line.generated;
        at->second.stockAtEnd += line.stockAtEnd;
    }
    return objects;
}

// Both values must be positive. With 2 before, 25 is a jump (25 > 20) and 20 is not.
bool jumped(double before, double now) {
    if (before <= 0 || now <= 0) return false;
    return now > before * kJumpFactor || before > now * kJumpFactor;
}

} // namespace

std::vector<Finding> compare(const QList<KindLine> &previous, const QList<KindLine> &current) {
    const Objects before = byObjectAndCode(previous);
    const Objects now = byObjectAndCode(current);
    static const Kinds none;
    std::vector<Finding> findings;
    auto add = [&](Problem problem, const KindLine &line, int objectId, int rowId, double was, double is) {
        findings.push_back({problem, objectKey(line.object), objectId, rowId, line.code, line.name, was, is});
    };
    for (const auto &[object, kinds] : now) {
        const auto found = before.find(object);
        const Kinds &earlier = found == before.end() ? none : found->second;
        for (const auto &[code, line] : kinds) {
            const auto was = earlier.find(code);
            // A kind absent last year ended with 0, so any opening stock of it this year is
            // reported as differing.
            const double endedWith = was == earlier.end() ? 0 : was->second.stockAtEnd;
            if (!same(line.stockAtStart, endedWith))
                add(Problem::StockDiffers, line, line.objectId, line.rowId, endedWith, line.stockAtStart);
            // Generation is compared only for kinds present in both years.
            if (was != earlier.end() && jumped(was->second.generated, line.generated))
                add(Problem::GenerationJump, line, line.objectId, line.rowId, was->second.generated,
                    line.generated);
        }
    }
    for (const auto &[object, kinds] : before) {
        const auto found = now.find(object);
        const Kinds &later = found == now.end() ? none : found->second;
        // Going to a missing kind shows its object this year, when there is one.
        const int objectId = later.empty() ? 0 : later.begin()->second.objectId;
        // An end stock of at most kEqual counts as none left. A kind is missing only from the
        // same-named object this year, so moving it to another object also counts.
        for (const auto &[code, line] : kinds)
            if (line.stockAtEnd > kEqual && !later.contains(code))
                add(Problem::StockMissing, line, objectId, 0, line.stockAtEnd, 0);
    }
    // A stable sort by object name, blank-free code, then problem in enum order. Findings equal on
    // all three keep the order they were added in.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        const QString ca = codeKey(a.code), cb = codeKey(b.code);
        return std::tie(a.object, ca, a.problem) < std::tie(b.object, cb, b.problem);
    });
    return findings;
}

bool stockDiffers(const std::vector<Finding> &findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return f.problem == Problem::StockDiffers; });
}

QString problemText(Problem problem) {
    switch (problem) {
    case Problem::StockDiffers:
        return QStringLiteral("наличие на начало года не равно наличию на конец прошлого года");
    case Problem::StockMissing:
        return QStringLiteral("отход был в наличии на конец прошлого года и отсутствует в этом году");
    case Problem::GenerationJump:
        return QStringLiteral("образование изменилось более чем в 10 раз");
    }
    // Reached only for a value outside the three listed.
    return {};
}

QString exportQuestion(const std::vector<Finding> &findings, int previousYear) {
    int count = 0;
    // Only StockDiffers findings are counted; missing kinds and jumps do not enter the question.
    for (const Finding &f : findings)
        if (f.problem == Problem::StockDiffers) ++count;
    return QStringLiteral("Наличие отходов на начало отчетного года (графа 1) не совпадает с наличием на "
                          "конец %1 года (графа 15) по %2 вид(ам) отходов.\nСписок расхождений показывает "
                          "команда «Проверить по прошлому году».\n\nПродолжить формирование отчета?")
        .arg(previousYear)
        .arg(count);
}

} // namespace yearcheck
