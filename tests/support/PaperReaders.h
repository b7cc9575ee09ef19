#pragma once
// Reading the paper exports back in tests: the cells of a workbook's sheets (through Debian's
// unzip and the sheets' XML) and the text of a PDF (pdftotext).
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace paperread {

inline QByteArray run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

inline QByteArray member(const QString &xlsx, const QString &name) {
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
}

// One cell: its text (a shared string or an inline one) or its number, as stored.
struct Cell {
    QString text;
    bool numeric = false;
    double number = 0;
};

struct Sheet {
    QString name;
    QHash<QString, Cell> cells; // by reference, "A1"
    // The first row from `from` on whose column A holds this text; -1 when there is none.
    int rowOf(const QString &columnA, int from = 1) const {
        for (int r = from; r <= maxRow; ++r)
            if (cells.value(QStringLiteral("A%1").arg(r)).text == columnA) return r;
        return -1;
    }
    Cell at(const QString &column, int row) const { return cells.value(column + QString::number(row)); }
    int maxRow = 0;
    QStringList merged; // the merged blocks, "A10:A12"
};

inline QList<Sheet> workbook(const QString &path) {
    QStringList strings;
    // A workbook written row by row keeps its texts in the cells and has no shared strings.
    if (run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path}).contains("xl/sharedStrings.xml")) {
        QXmlStreamReader shared(member(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        while (!shared.atEnd()) {
            shared.readNext();
            if (shared.isStartElement() && shared.name() == u"si") current.clear();
            if (shared.isStartElement() && shared.name() == u"t") current += shared.readElementText();
            if (shared.isEndElement() && shared.name() == u"si") strings << current;
        }
    }
    QList<Sheet> sheets;
    QXmlStreamReader book(member(path, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
            sheets.append(Sheet{book.attributes().value(QLatin1String("name")).toString(), {}, {}, {}});
    for (int i = 0; i < sheets.size(); ++i) {
        QXmlStreamReader x(member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)));
        QString ref, type;
        auto store = [&](const Cell &cell) {
            sheets[i].cells.insert(ref, cell);
            const int row =
                QStringView(ref).mid(ref.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
            sheets[i].maxRow = std::max(sheets[i].maxRow, row);
        };
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == u"c") {
                ref = x.attributes().value(QLatin1String("r")).toString();
                type = x.attributes().value(QLatin1String("t")).toString();
            } else if (x.name() == u"v") {
                const QString v = x.readElementText();
                Cell cell;
                if (type == u"s") {
                    cell.text = strings.value(v.toInt());
                } else {
                    // A number office suites can read: digits with a point, never a comma.
                    cell.numeric = true;
                    bool ok = false;
                    cell.number = v.toDouble(&ok);
                    EXPECT_TRUE(ok) << "cell " << ref.toStdString()
                                    << " holds no number: " << v.toStdString();
                }
                store(cell);
            } else if (x.name() == u"t" && type == u"inlineStr") {
                store(Cell{x.readElementText(), false, 0});
            } else if (x.name() == u"mergeCell") {
                sheets[i].merged << x.attributes().value(QLatin1String("ref")).toString();
            }
        }
    }
    return sheets;
}

// Excel's letters of a column (0: A).
inline QString column(int index) {
    QString letters;
    for (++index; index > 0; index = (index - 1) / 26)
        letters.prepend(QChar(u'A' + (index - 1) % 26));
    return letters;
}

inline QString pdfText(const QString &path, const QStringList &options = {}) {
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), QStringList(options) << path << QStringLiteral("-")));
}

} // namespace paperread
