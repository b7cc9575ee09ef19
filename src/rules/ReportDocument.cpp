#include "ReportDocument.h"

#include <QCryptographicHash>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace report {

namespace {

// The longest quantity's text: a finite double in fixed notation has up to 309 digits before the
// point, then the sign, the point and six places.
constexpr qsizetype kMaxQuantity = 320;

// Rounded to three places and written with six, a point whatever the user's locale. Adding 0.0
// turns a negative zero (-0.0004 rounded) into 0, so it never reads "-0.000000". A report holds
// tens of thousands of them, so the text goes straight into the buffer at `out`; returns its end.
char *writeQuantity(char *out, std::optional<double> value) {
    const double rounded = balance::roundTo3(value.value_or(0.0)) + 0.0;
    // Below 10^12 a double is within a quarter of a thousandth of the three-place number it was
    // rounded to, so its thousandths as an integer are the digits to_chars would print.
    if (std::fabs(rounded) < 1e12) {
        long long thousandths = std::llround(rounded * 1000.0);
        if (thousandths < 0) {
            *out++ = '-';
            thousandths = -thousandths;
        }
        out = std::to_chars(out, out + 16, thousandths / 1000).ptr;
        const int fraction = int(thousandths % 1000);
        *out++ = '.';
        *out++ = char('0' + fraction / 100);
        *out++ = char('0' + fraction / 10 % 10);
        *out++ = char('0' + fraction % 10);
    } else {
        out = std::to_chars(out, out + kMaxQuantity - 3, rounded, std::chars_format::fixed, 3).ptr;
    }
    std::memcpy(out, "000", 3);
    return out + 3;
}

// The document's bytes: appending is a bounds check and a copy, without QByteArray's checks for
// sharing and its inserting code on each of the hundreds of thousands of small pieces.
class Buffer {
public:
    explicit Buffer(qsizetype capacity) {
        m_bytes.resize(capacity);
        m_begin = m_bytes.data();
        m_end = m_begin;
        m_limit = m_begin + capacity;
    }
    void append(const char *text, qsizetype size) {
        std::memcpy(room(size), text, size_t(size));
        m_end += size;
    }
    Buffer &operator+=(const char *text) {
        append(text, qsizetype(std::strlen(text)));
        return *this;
    }
    Buffer &operator+=(char c) {
        *room(1) = c;
        ++m_end;
        return *this;
    }
    void fill(qsizetype count, char c) {
        std::memset(room(count), c, size_t(count));
        m_end += count;
    }
    // Where at least `size` more bytes can be written; setEnd takes the end of what was.
    char *room(qsizetype size) {
        if (m_limit - m_end < size) grow(size);
        return m_end;
    }
    void setEnd(char *end) { m_end = end; }
    QByteArray take() {
        m_bytes.resize(m_end - m_begin);
        m_begin = m_end = m_limit = nullptr;
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype size) {
        const qsizetype used = m_end - m_begin;
        const qsizetype capacity = std::max(2 * m_bytes.size(), used + size);
        m_bytes.resize(capacity);
        m_begin = m_bytes.data();
        m_end = m_begin + used;
        m_limit = m_begin + capacity;
    }

    QByteArray m_bytes;
    char *m_begin, *m_end, *m_limit;
};

// The file's bytes are fixed to the last one: CR LF after every line, two blanks per level, a
// value-less element as <NAME/>. QDomDocument and QXmlStreamWriter both end lines with LF only;
// turning LF into CR LF afterwards would also change line feeds inside names, and their escaping
// and empty-element forms differ between Qt versions. This writer is small enough to check by eye.
class Writer {
public:
    // Room for the waste rows is taken at once: a report of thousands of rows is megabytes long.
    explicit Writer(qsizetype rows) : m_out(4096 + rows * 1024) {
        m_out += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    }

    void open(const char *name, const QList<std::pair<const char *, QString>> &attributes = {}) {
        finishStart();
        indent();
        m_out += '<';
        m_out += name;
        for (const auto &[attr, value] : attributes) {
            m_out += ' ';
            m_out += attr;
            m_out += "=\"";
            appendEscaped(value, true);
            m_out += '"';
        }
        m_names.append(name);
        m_startOpen = true;
    }

    void close() {
        const char *name = m_names.takeLast();
        if (m_startOpen) {
            m_out += "/>\r\n";
            m_startOpen = false;
            return;
        }
        indent();
        m_out += "</";
        m_out += name;
        m_out += ">\r\n";
    }

    // Written even when empty.
    void always(const char *name, const QString &value) {
        if (value.isEmpty()) return empty(name);
        startElement(name);
        appendEscaped(value, false);
        endElement(name);
    }

    // Left out entirely when empty; blanks count as a value.
    void ifGiven(const char *name, const QString &value) {
        if (!value.isEmpty()) always(name, value);
    }

    void quantity(const char *name, std::optional<double> value) {
        startElement(name);
        m_out.setEnd(writeQuantity(m_out.room(kMaxQuantity), value));
        endElement(name);
    }

    QByteArray bytes() { return m_out.take(); }

private:
    void finishStart() {
        if (!m_startOpen) return;
        m_out += ">\r\n";
        m_startOpen = false;
    }
    void indent() { m_out.fill(2 * m_names.size(), ' '); }
    void empty(const char *name) {
        finishStart();
        indent();
        m_out += '<';
        m_out += name;
        m_out += "/>\r\n";
    }
    void startElement(const char *name) {
        finishStart();
        indent();
        m_out += '<';
        m_out += name;
        m_out += '>';
    }
    void endElement(const char *name) {
        m_out += "</";
        m_out += name;
        m_out += ">\r\n";
    }

    // Escapes each character once, from the raw value. A CR is kept as a reference, because a
    // reader would turn a literal one into LF; in attributes tab and LF too, which a reader
    // would turn into blanks. Characters XML 1.0 cannot carry at all are dropped, so that the
    // portal never receives a file it cannot parse. Works on the UTF-8 bytes: every character
    // escaped or dropped here is ASCII, which never occurs inside a longer sequence, except
    // U+FFFE and U+FFFF, whose sequences are matched whole.
    void appendEscaped(const QString &value, bool attribute) {
        const QByteArray utf8 = value.toUtf8();
        const char *p = utf8.constData();
        const qsizetype n = utf8.size();
        qsizetype plainFrom = 0;
        auto flush = [&](qsizetype upTo) {
            if (upTo > plainFrom) m_out.append(p + plainFrom, upTo - plainFrom);
        };
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            const char *replacement = nullptr;
            qsizetype length = 1;
            switch (c) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '\r':
                replacement = "&#13;";
                break;
            case '"':
                if (attribute) replacement = "&quot;";
                break;
            case '\n':
                if (attribute) replacement = "&#10;";
                break;
            case '\t':
                if (attribute) replacement = "&#9;";
                break;
            case 0xEF:
                if (i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0xBF &&
                    (static_cast<unsigned char>(p[i + 2]) & 0xFE) == 0xBE) {
                    replacement = "";
                    length = 3;
                }
                break;
            default:
                if (c < 0x20) replacement = "";
            }
            if (!replacement) continue;
            flush(i);
            m_out += replacement;
            i += length - 1;
            plainFrom = i + 1;
        }
        flush(n);
    }

    Buffer m_out;
    QList<const char *> m_names;
    bool m_startOpen = false;
};

QString isoDate(const QDate &date) {
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")) : QString();
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString md5Hex(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

void writeOkved(Writer &w, const QString &okved) {
    if (okved.trimmed().isEmpty()) return;
    w.open("OKVED");
    for (const QString &code : okvedCodes(okved))
        w.always("OKVED_CODE", code);
    w.close();
}

} // namespace

QString firstNonFiniteQuantity(const QList<WasteRow> &rows, const wasteform::Form &form) {
    for (const WasteRow &row : rows)
        for (int i = 0; i < form.size(); ++i)
            if (!std::isfinite(row.graphs.value(i)))
                return QStringLiteral("«%1» (код ФККО %2), графа %3")
                    .arg(row.name, row.code)
                    .arg(form.graph(i).number);
    return {};
}

QString formatQuantity(std::optional<double> value) {
    char text[kMaxQuantity];
    return QString::fromLatin1(text, writeQuantity(text, value) - text);
}

QString formatArea(double value) {
    const QString text = QString::number(value, 'f', 2);
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}

QString formatCount(double value) {
    return QString::number(std::trunc(value) + 0.0, 'f', 0);
}

QString organizationId(const QString &inn, const QString &kpp, int orgId) {
    return md5Hex(inn + kpp + QString::number(orgId));
}

QString objectId(const QString &inn, int objectId) {
    return md5Hex(inn + QString::number(objectId));
}

QStringList okvedCodes(const QString &okved) {
    const auto separates = [](QChar c) { return c == u',' || c.isSpace() || c.unicode() < 0x20; };
    QStringList codes;
    const qsizetype n = okved.size();
    qsizetype i = 0;
    while (i < n) {
        if (separates(okved[i])) {
            ++i;
            continue;
        }
        QString part;
        if (okved[i] == u'"') {
            // A quoted part ends at its closing quote; a doubled quote inside stands for one.
            for (++i; i < n; ++i) {
                if (okved[i] != u'"') {
                    part += okved[i];
                } else if (i + 1 < n && okved[i + 1] == u'"') {
                    part += u'"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            while (i < n && !separates(okved[i]))
                part += okved[i++];
        }
        part = part.trimmed();
        if (!part.isEmpty()) codes.append(part);
    }
    return codes;
}

QString orgScaleCode(int position) {
    // Only the five list positions mean a size; anything else counts as "not set".
    return QString::number(position >= 1 && position <= 4 ? position + 2 : 0);
}

QByteArray reportDocument(const Input &in, const wasteform::Form &form) {
    const OrgRequisites &org = in.org.requisites;
    const YearRequisites &year = in.year.requisites;
    const QString idEo = objectId(org.inn, in.object.id);
    const QString okato = org.okato.left(8) + QStringLiteral("000");
    const QString address = objectAddress(year.index, year.address, year.street);

    // The writer takes element names as C strings; these outlive it.
    QList<QByteArray> elements;
    for (const wasteform::Graph &g : form.graphs())
        elements << g.element.toUtf8();

    Writer w(in.rows.size());
    w.open("DATA_PACKET_NI",
           {{"Version", QStringLiteral("1.6")},
            {"Program", QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)")},
            {"ExpDate", in.exportTime.isValid()
                            ? QLocale::c().toString(in.exportTime, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
                            : QString()},
            {"NUMB_COR_RPT", QString()},
            {"CALC_TYPE", QStringLiteral("0")},
            {"RPT_PERIOD", QStringLiteral("0")},
            {"YEAR", QString::number(in.year.year)},
            {"DocType", QStringLiteral("3")},
            {"RPN_TO", in.authority.code}});

    w.open("ORG_INFO");
    w.always("ID_ORG", organizationId(org.inn, org.kpp, in.org.id));
    w.ifGiven("FNAME", org.name);
    w.ifGiven("SNAME", org.shortName);
    w.always("FINDIVID", boolText(org.individual));
    w.ifGiven("INN", org.inn);
    w.ifGiven("REG_DATE", isoDate(org.regDate));
    w.ifGiven("KPP", org.kpp);
    w.always("ADDJ_OKATO", okato);
    w.always("ADDJ_INDEX", org.index);
    w.always("ADDR_JUR", org.address);
    w.always("ADDJ_STREET", org.street);
    w.always("ADDF_OKATO", okato);
    w.always("ADDF_INDEX", org.index);
    w.always("ADDR_FACT", org.address);
    w.always("ADDF_STREET", org.street);
    w.ifGiven("PHONE", year.phone);
    w.always("ORG_SCALE", orgScaleCode(org.scale));
    w.ifGiven("CHIEF", year.director);
    w.always("SEP_DIV", boolText(org.separateDivision));
    w.ifGiven("OKPO", year.okpo);
    writeOkved(w, year.okved);

    w.open("EMISS_OBJECT");
    w.always("ID_EO", idEo);
    w.ifGiven("NAME_EO", in.object.name);
    w.ifGiven("OKATO", in.object.okato);
    w.always("ADDR_EO", in.object.address);
    w.close();

    w.open("RPT_2TP_WASTE");
    w.always("DOC_YEAR", QString::number(in.year.year));
    w.ifGiven("RPN_CODE", in.authority.code);
    w.ifGiven("ROSPRIR", in.authority.fullName);
    w.always("ID_EO", idEo);
    w.ifGiven("FNAME", org.name);
    w.ifGiven("SNAME", org.shortName);
    w.always("ADDR_STR", address);
    w.always("POST_ADDR", address);
    w.ifGiven("INN", org.inn);
    w.ifGiven("OKPO", year.okpo);
    w.ifGiven("PHONE", year.compilerPhone);
    // The element named OKATO has always carried the year's OKTMO code.
    w.ifGiven("OKATO", year.oktmo);
    w.ifGiven("OFFICIAL", year.compilerPost);
    w.ifGiven("FIO_OFFICIAL", year.compilerName);
    writeOkved(w, year.okved);
    w.always("CREATE_DATE", isoDate(year.documentDate));
    w.always("NEXP_DISPFASIL", formatCount(in.year.burialObjects));
    w.always("NEXP_BADDISPFASIL", formatCount(in.year.burialObjectsNotStd));
    w.always("SEXP_DISPFASIL", formatArea(in.year.burialArea));
    w.ifGiven("RPT_OKATO", in.object.oktmo);
    for (const WasteRow &row : in.rows) {
        w.open("RPT_2TP_WASTE_FACT");
        w.ifGiven("NONE_FKKO_NAME", row.name);
        w.ifGiven("WST_CODE", row.code);
        w.always("WSTYPE", QString::number(row.dangerClass));
        for (int g = 0; g < form.size(); ++g)
            w.quantity(elements[g].constData(), row.graphs.at(g));
        w.close();
    }
    w.close(); // RPT_2TP_WASTE
    w.close(); // ORG_INFO
    w.close(); // DATA_PACKET_NI
    return w.bytes();
}

} // namespace report
