// The grid's model: numbers shown in the locale, typed text read back, cells as they are shown.
#include "GridRig.h"

using namespace gridrig;

// Formatting uses the Russian locale. Its decimal separator is a comma and its group separator is
// a no-break space. Each case rounds to exactly the decimals asked. A negative value that rounds
// to zero loses its sign. Strings written with a dot or a comma are read as numbers. Empty and
// invalid input gives empty text, and unreadable text comes back unchanged.
TEST(GridModel, FormatsNumbersInTheLocaleWithExactlyTheDecimalsAsked) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The expected strings use this no-break space as the thousands separator, so 1234.5 with 3
    // decimals reads "1 234,500".
    const QChar nbsp(0x00a0);
    struct Case {
        QVariant value;
        int decimals;
        QString shown;
    };
    const QList<Case> cases = {
        {1234.5, 3, QStringLiteral("1") + nbsp + QStringLiteral("234,500")},
        {-1234567.891, 2,
         QStringLiteral("-1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89")},
        {12, 0, QStringLiteral("12")},
        {0.0004, 3, QStringLiteral("0,000")},
        {-0.0004, 3, QStringLiteral("0,000")}, // never "-0,000"
        {QStringLiteral("2.5"), 1, QStringLiteral("2,5")},
        {QStringLiteral("2,5"), 2, QStringLiteral("2,50")},
        {QString(), 3, QString()},
        {QVariant(), 3, QString()},
        {QStringLiteral("н/д"), 3, QStringLiteral("н/д")},
    };
    // The streamed value names the failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(GridModel::formatNumber(c.value, c.decimals, ru), c.shown)
            << c.value.toString().toStdString();
}

// Column 0 has 3 decimals, column 1 has 0, column 2 maps pick texts to keys, and column 3 has no
// settings. An empty entry is accepted as no value. Infinities, NaN and overflowing input are
// refused.
TEST(GridModel, TypedTextBecomesTheValueItStandsForOrIsRefused) {
    GridModel model;
    model.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QList<GridColumn> cols(4);
    cols[0].decimals = 3;
    cols[1].decimals = 0;
    // Pick texts and keys pair by position, so typing "II" yields key "2" and "III" is refused.
    cols[2].pickList = QStringList{"I", "II"};
    cols[2].keyList = QStringList{"1", "2"};
    model.setColumns(cols); // 3: text, or numbers where the model holds numbers
    const QVariant fraction(1.5), whole(4), text(QStringLiteral("x"));
    const struct {
        int column;
        // For a column with no settings, the previous value decides the result: a whole number
        // stays int, a fraction becomes double, and text stays text.
        QVariant previous;
        const char *typed;
        bool ok;
        QVariant value; // invalid: no value
    } cases[] = {
        {0, fraction, "12,5", true, 12.5},
        {0, fraction, "12.5", true, 12.5},
        {0, fraction, "1 234,5", true, 1234.5},
        {0, fraction, "1\u00a0234,5", true, 1234.5},
        {0, fraction, "", true, QVariant()},
        {0, fraction, "  ", true, QVariant()},
        {0, fraction, "1,2,3", false, QVariant()},
        {0, fraction, "abc", false, QVariant()},
        {0, fraction, "inf", false, QVariant()},
        {0, fraction, "nan", false, QVariant()},
        {0, fraction, "1e999", false, QVariant()},
        {0, whole, "7", true, 7.0}, // the column has decimals: it holds fractions
        {1, whole, "77", true, 77},
        {1, whole, "77,5", true, 77.5},
        {3, whole, "5", true, 5},
        {3, fraction, "5", true, 5.0},
        {3, text, "5,5", true, QStringLiteral("5,5")},
        {3, whole, "inf", false, QVariant()},
        {2, QVariant(), "II", true, QStringLiteral("2")},
        {2, QVariant(), "", true, QVariant()},
        {2, QVariant(), "III", false, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
        // The flag starts at the opposite of the expected result, so a call that never sets it
        // fails the check.
        bool ok = !c.ok;
        const QVariant value = model.valueFromText(c.column, QString::fromUtf8(c.typed), c.previous, &ok);
        EXPECT_EQ(ok, c.ok);
        // The type is checked on its own so that a right value of the wrong numeric type, such as
        // 7 against 7.0, fails.
        EXPECT_EQ(value.metaType(), c.value.metaType());
        EXPECT_EQ(value, c.value);
    }
}

// The rig's rows are read through the view's model, checking display text, raw edit values and
// alignment.
TEST(GridModel, CellsShowFormattedNumbersPickTextsAndAlignment) {
    Rig rig;
    QAbstractItemModel *m = rig.grid.tableView()->model();
    const int right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    // 1000.5 in a 3-decimal column shows as "1 000,500".
    EXPECT_EQ(rig.at(0, QTY).data().toString(), QStringLiteral("1\u00a0000,500"));
    // The edit role keeps the unformatted double, not the display text.
    EXPECT_EQ(rig.at(0, QTY).data(Qt::EditRole).toDouble(), 1000.5);
    // Number columns align right, while pick and text columns align left.
    EXPECT_EQ(rig.at(0, QTY).data(Qt::TextAlignmentRole).toInt(), right);
    EXPECT_EQ(rig.at(2, CLASS).data().toString(), QStringLiteral("III")); // key "3"
    EXPECT_EQ(rig.at(2, CLASS).data(Qt::TextAlignmentRole).toInt(), left);
    EXPECT_EQ(rig.at(2, NAME).data(Qt::TextAlignmentRole).toInt(), left);
    // A number with no decimals set is shown as the model has it, still right-aligned.
    EXPECT_EQ(rig.at(4, NPP).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(rig.at(4, NPP).data(Qt::TextAlignmentRole).toInt(), right);
    EXPECT_EQ(rig.at(4, NOTE).data().toString(), QString());
    EXPECT_EQ(rig.at(4, BTN).data().toString(), QStringLiteral("…"));
    // Columns are looked up by name, and an unknown name gives -1.
    EXPECT_EQ(rig.grid.columnIndex(QStringLiteral("QTY")), int(QTY));
    EXPECT_EQ(rig.grid.columnIndex(QStringLiteral("nothing")), -1);
    EXPECT_EQ(m->columnCount(), int(ColCount));
}
