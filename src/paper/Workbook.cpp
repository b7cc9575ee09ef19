#include "Workbook.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <xlsxwriter.h>

#ifdef Q_OS_UNIX
#include <locale.h>
#endif

namespace paper {

namespace {

constexpr int kMaxSheetName = 31;
constexpr qsizetype kMaxStreamedSheets = 200;
constexpr uint8_t kPaperA4 = 9;
// The footers' background of the grid.
constexpr lxw_color_t kTotalBackground = 0xCCE0F7;

class Formats {
public:
    explicit Formats(lxw_workbook *book) {
        caption = workbook_add_format(book);
        format_set_bold(caption);
        format_set_font_size(caption, 12);
        label = workbook_add_format(book);
        format_set_italic(label);
        value = workbook_add_format(book);
        format_set_bold(value);
        head = workbook_add_format(book);
        format_set_bold(head);
        format_set_text_wrap(head);
        format_set_align(head, LXW_ALIGN_CENTER);
        format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(head, LXW_BORDER_THIN);
        format_set_font_size(head, 8);
        text = cell(book, false, false);
        centred = cell(book, false, false);
        format_set_align(centred, LXW_ALIGN_CENTER);
        number = cell(book, false, true);
        totalText = cell(book, true, false);
        totalNumber = cell(book, true, true);
        signature = workbook_add_format(book);
        format_set_bottom(signature, LXW_BORDER_THIN);
    }
    lxw_format *caption, *label, *value, *head, *text, *centred, *number, *totalText, *totalNumber,
        *signature;

private:
    static lxw_format *cell(lxw_workbook *book, bool total, bool numeric) {
        lxw_format *f = workbook_add_format(book);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        format_set_font_size(f, 9);
        if (numeric) {
            format_set_num_format(f, "#,##0.000");
        } else {
            format_set_text_wrap(f);
        }
        if (total) {
            format_set_bold(f);
            format_set_bg_color(f, kTotalBackground);
        }
        return f;
    }
};

// The library prints numbers with the C library, which follows the process locale: under a Russian
// one "1.407" would be written "1,407", a file office suites refuse or read as 1. This thread prints
// them in the C locale while the workbook is written, whoever called.
class ClassicNumbers {
public:
#ifdef Q_OS_UNIX
    ClassicNumbers() {
        locale_t current = duplocale(uselocale(nullptr));
        if (!current) return;
        m_classic = newlocale(LC_NUMERIC_MASK, "C", current);
        if (!m_classic) {
            freelocale(current);
            return;
        }
        m_previous = uselocale(m_classic);
    }
    ~ClassicNumbers() {
        if (!m_classic) return;
        uselocale(m_previous);
        freelocale(m_classic);
    }

private:
    locale_t m_classic = nullptr;
    locale_t m_previous = nullptr;
#else
    ClassicNumbers() = default;
#endif
public:
    ClassicNumbers(const ClassicNumbers &) = delete;
    ClassicNumbers &operator=(const ClassicNumbers &) = delete;
};

void check(lxw_error error, const char *what) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
}

void writeSheet(lxw_worksheet *ws, const Form &form, const Sheet &sheet, const Formats &f) {
    const int lastColumn = form.columns - 1;
    auto text = [](const QString &s) { return s.toUtf8(); };
    auto put = [&](int row, int column, const QString &s, lxw_format *format) {
        check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(column), text(s).constData(), format),
              "worksheet_write_string");
    };
    // Column A holds the waste names and the labels of the blocks around the table; a label longer
    // than the column would be cut by its value in column B.
    qsizetype labels = 0;
    for (const QList<Field> *block : {&sheet.heading, &sheet.burial, &sheet.preparer})
        for (const Field &field : *block)
            labels = std::max(labels, field.label.size());
    worksheet_set_column(ws, 0, 0, std::max(45.0, double(labels) + 2), nullptr);
    worksheet_set_column(ws, 1, 1, 17, nullptr);
    worksheet_set_column(ws, 2, 2, 9, nullptr);
    if (lastColumn >= 3) worksheet_set_column(ws, 3, lxw_col_t(lastColumn), 13, nullptr);

    int row = 0;
    put(row++, 0, sheet.caption, f.caption);
    for (const Field &field : sheet.heading) {
        put(row, 0, field.label, f.label);
        put(row++, 1, field.value, f.value);
    }
    ++row;
    // The head row by row, as the low-memory mode writes: a row is flushed once the next one
    // starts. Every cell is framed, each title stands in its block's top-left cell, and a block is
    // merged on its bottom row; the library keeps the merge and leaves the flushed rows as written.
    const int headTop = row;
    for (int r = 0; r < form.head.rows; ++r) {
        const auto at = lxw_row_t(headTop + r);
        // The upper rows carry long titles; the bottom row only the graph letters and numbers.
        if (r < form.head.rows - 1) worksheet_set_row(ws, at, 36, nullptr);
        for (int c = 0; c <= lastColumn; ++c)
            worksheet_write_blank(ws, at, lxw_col_t(c), f.head);
        for (const HeadCell &cell : form.head.cells)
            if (cell.row == r) put(int(at), cell.column, cell.text, f.head);
        for (const HeadCell &cell : form.head.cells)
            if (cell.row + cell.rowSpan - 1 == r && (cell.rowSpan > 1 || cell.columnSpan > 1))
                check(worksheet_merge_range(ws, lxw_row_t(headTop + cell.row), lxw_col_t(cell.column), at,
                                            lxw_col_t(cell.column + cell.columnSpan - 1),
                                            text(cell.text).constData(), f.head),
                      "worksheet_merge_range");
    }
    row = headTop + form.head.rows;
    const int firstLine = row;
    for (const Line &line : sheet.lines) {
        const bool total = line.kind != LineKind::Waste;
        put(row, 0, line.name, total ? f.totalText : f.text);
        put(row, 1, line.code, total ? f.totalText : f.centred);
        put(row, 2, line.dangerClass, total ? f.totalText : f.centred);
        for (int g = 0; g < line.values.size() && 3 + g <= lastColumn; ++g) {
            lxw_format *format = total ? f.totalNumber : f.number;
            if (!line.values.isEmpty(g))
                check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(3 + g), line.values.value(g),
                                             format),
                      "worksheet_write_number");
            else
                worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(3 + g), format);
        }
        ++row;
    }
    ++row;
    for (const Field &field : sheet.burial) {
        put(row, 0, field.label, f.label);
        put(row++, 1, field.value, f.value);
    }
    ++row;
    put(row++, 0, QStringLiteral("Составитель"), f.caption);
    for (const Field &field : sheet.preparer) {
        put(row, 0, field.label, f.label);
        put(row++, 1, field.value, f.value);
    }
    ++row;
    for (const QString &signature : sheet.signatures) {
        put(row, 0, signature, f.label);
        for (int c = 1; c <= 4 && c <= lastColumn; ++c)
            worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(c), f.signature);
        put(row + 1, 1, QStringLiteral("(подпись)"), f.label);
        row += 3;
    }

    worksheet_freeze_panes(ws, lxw_row_t(firstLine), 0);
    check(worksheet_repeat_rows(ws, lxw_row_t(headTop), lxw_row_t(firstLine - 1)), "worksheet_repeat_rows");
    check(worksheet_print_area(ws, 0, 0, lxw_row_t(row - 1), lxw_col_t(lastColumn)), "worksheet_print_area");
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, kPaperA4);
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.6);
    check(worksheet_set_footer(ws, "&CСтраница &P из &N"), "worksheet_set_footer");
}

void writeTable(lxw_worksheet *ws, const TableSheet &table, const Formats &f) {
    int row = 0;
    check(worksheet_write_string(ws, 0, 0, table.caption.toUtf8().constData(), f.caption),
          "worksheet_write_string");
    row += 2;
    const int headRow = row;
    for (const QVariantList &line : table.lines) {
        const bool head = row == headRow;
        for (int c = 0; c < line.size(); ++c) {
            const QVariant &v = line[c];
            const lxw_row_t r = lxw_row_t(row);
            const lxw_col_t col = lxw_col_t(c);
            if (!head && v.typeId() == QMetaType::Double)
                check(worksheet_write_number(ws, r, col, v.toDouble(), f.number), "worksheet_write_number");
            else if (!head && v.typeId() == QMetaType::Int)
                check(worksheet_write_number(ws, r, col, v.toInt(), f.centred), "worksheet_write_number");
            else
                check(worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(),
                                             head ? f.head : f.text),
                      "worksheet_write_string");
        }
        ++row;
    }
    worksheet_set_column(ws, 0, 0, 8, nullptr);
    worksheet_set_column(ws, 1, 1, 50, nullptr);
    worksheet_set_column(ws, 2, 7, 14, nullptr);
    worksheet_freeze_panes(ws, lxw_row_t(headRow + 1), 0);
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, kPaperA4);
    worksheet_fit_to_pages(ws, 1, 0);
}

} // namespace

QString sheetName(const QString &name, const QStringList &taken, const QString &fallback) {
    QString clean;
    for (QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20) clean += c;
    auto trimmed = [](QString s) {
        s = s.trimmed();
        while (s.startsWith(u'\''))
            s.remove(0, 1);
        while (s.endsWith(u'\''))
            s.chop(1);
        return s.trimmed();
    };
    clean = trimmed(clean);
    if (clean.isEmpty()) clean = fallback;
    // A pair of surrogates is never cut in two.
    auto cut = [](const QString &s, int length) {
        if (s.size() <= length) return s;
        return s.left(s.at(length - 1).isHighSurrogate() ? length - 1 : length);
    };
    QString candidate = trimmed(cut(clean, kMaxSheetName));
    for (int n = 2; taken.contains(candidate, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        candidate = trimmed(cut(clean, kMaxSheetName - int(suffix.size()))) + suffix;
    }
    return candidate;
}

void writeWorkbook(const Form &form, const QString &path, const QList<TableSheet> &tables) {
    const ClassicNumbers classicNumbers;
    const QByteArray file = QFile::encodeName(path);
    // Rows go to a temporary file as they are written instead of a tree of every cell: a third
    // faster on a large object, and the sheets are written strictly top to bottom anyway. Each
    // sheet keeps its file open until the end, so an organization of very many objects stays in
    // memory rather than run out of open files.
    lxw_workbook_options options{};
    options.constant_memory = form.sheets.size() <= kMaxStreamedSheets ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book) throw std::runtime_error("workbook_new: " + file.toStdString());
    try {
        const Formats formats(book);
        QStringList names;
        for (int i = 0; i < form.sheets.size(); ++i) {
            names << sheetName(form.sheets[i].name, names, QStringLiteral("Лист %1").arg(i + 1));
            lxw_worksheet *ws = workbook_add_worksheet(book, names.last().toUtf8().constData());
            if (!ws) throw std::runtime_error("workbook_add_worksheet: " + names.last().toStdString());
            writeSheet(ws, form, form.sheets[i], formats);
        }
        for (const TableSheet &table : tables) {
            names << sheetName(table.name, names, QStringLiteral("Лист %1").arg(names.size() + 1));
            lxw_worksheet *ws = workbook_add_worksheet(book, names.last().toUtf8().constData());
            if (!ws) throw std::runtime_error("workbook_add_worksheet: " + names.last().toStdString());
            writeTable(ws, table, formats);
        }
    } catch (...) {
        workbook_close(book);
        QFile::remove(path);
        throw;
    }
    errno = 0;
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        // The library's own text names only its zip step; the system's reason (a full disk) is the
        // one a user can act on.
        const int reason = errno;
        QFile::remove(path);
        throw std::runtime_error(reason ? std::string(std::strerror(reason))
                                        : std::string("workbook_close: ") + lxw_strerror(closed));
    }
}

} // namespace paper
