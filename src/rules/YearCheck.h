#pragma once
// A reporting year against the one before it: the stock a year starts with must be what the year
// before ended with, stock left at the end of last year does not vanish, and generation does not
// jump tenfold. Objects are matched between the years by name (objects belong to a year); kinds by
// catalogue code. No database here: storage reads the lines.
#include <QList>
#include <QString>
#include <vector>

namespace yearcheck {

// One waste row of a year as the check sees it.
struct KindLine {
    QString object;   // the object's name
    int objectId = 0; // ID_OBJECT
    int rowId = 0;    // "_ID_2TP"
    QString code;
    QString name;
    double stockAtStart = 0, generated = 0, stockAtEnd = 0; // graphs 1, 2 and 15; empty reads 0
};

enum class Problem {
    StockDiffers,   // graph 1 this year is not graph 15 of last year
    StockMissing,   // graph 15 of last year was above 0 and the kind is missing this year
    GenerationJump, // graph 2 changed more than tenfold, either way
};

struct Finding {
    Problem problem = Problem::StockDiffers;
    QString object;   // the object's name
    int objectId = 0; // this year's object of that name; 0 when it has none
    int rowId = 0;    // this year's row; 0 when the kind is missing
    QString code;
    QString name;
    double previous = 0; // last year's value
    double current = 0;  // this year's; 0 for a missing kind
    double difference() const { return current - previous; }
};

// How much more or less generation may be before it is a jump.
inline constexpr double kJumpFactor = 10;

// Both years' lines compared. Lines of one object and code are added up first (a kind may stand
// on several rows). An object of this year without a namesake last year (new, or renamed)
// started from no stock; an object of last year without a namesake this year (deleted, or
// renamed) left its stock missing. Quantities differing by less than half a thousandth of a tonne
// are equal. A change of generation from or to 0 is no jump: a kind that appears or stops being
// generated has no ratio. In order of object name, code and problem.
std::vector<Finding> compare(const QList<KindLine> &previous, const QList<KindLine> &current);

// Whether the XML export asks before it goes on: some stock at the start differs.
bool stockDiffers(const std::vector<Finding> &findings);

// What a problem is, for the list and the terminal.
QString problemText(Problem problem);

// The question the XML export asks when the stock at the start differs.
QString exportQuestion(const std::vector<Finding> &findings, int previousYear);

} // namespace yearcheck
