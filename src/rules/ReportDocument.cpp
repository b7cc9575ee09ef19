#include "ReportDocument.h"

#include <QCryptographicHash>
#include <QLocale>
#include <cmath>

namespace report {

namespace {

// The file's bytes are fixed to the last one: CR LF after every line, two blanks per level, a
// value-less element as <NAME/>. QDomDocument and QXmlStreamWriter both end lines with LF only;
// turning LF into CR LF afterwards would also change line feeds inside names, and their escaping
// and empty-element forms differ between Qt versions. This writer is small enough to check by eye.
class Writer {
public:
    Writer() { m_text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"); }

    void open(const QString &name, const QList<std::pair<QString, QString>> &attributes = {}) {
        finishStart();
        indent();
        m_text += u'<' + name;
        for (const auto &[attr, value] : attributes)
            m_text += u' ' + attr + QStringLiteral("=\"") + escaped(value, true) + u'"';
        m_names.append(name);
        m_startOpen = true;
    }

    void close() {
        const QString name = m_names.takeLast();
        if (m_startOpen) {
            m_text += QStringLiteral("/>\r\n");
            m_startOpen = false;
            return;
        }
        indent();
        m_text += QStringLiteral("</") + name + QStringLiteral(">\r\n");
    }

    // Written even when empty.
    void always(const QString &name, const QString &value) {
        finishStart();
        indent();
        if (value.isEmpty())
            m_text += u'<' + name + QStringLiteral("/>\r\n");
        else
            m_text += u'<' + name + u'>' + escaped(value, false) + QStringLiteral("</") + name +
                      QStringLiteral(">\r\n");
    }

    // Left out entirely when empty; blanks count as a value.
    void ifGiven(const QString &name, const QString &value) {
        if (!value.isEmpty()) always(name, value);
    }

    QByteArray bytes() const { return QByteArrayLiteral("\xEF\xBB\xBF") + m_text.toUtf8(); }

private:
    void finishStart() {
        if (!m_startOpen) return;
        m_text += QStringLiteral(">\r\n");
        m_startOpen = false;
    }
    void indent() { m_text += QString(2 * m_names.size(), u' '); }

    // Escapes each character once, from the raw value. A CR is kept as a reference, because a
    // reader would turn a literal one into LF; in attributes tab and LF too, which a reader
    // would turn into blanks. Characters XML 1.0 cannot carry at all are dropped, so that the
    // portal never receives a file it cannot parse.
    static QString escaped(const QString &value, bool attribute) {
        QString out;
        out.reserve(value.size());
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            switch (u) {
            case u'&':
                out += QStringLiteral("&amp;");
                break;
            case u'<':
                out += QStringLiteral("&lt;");
                break;
            case u'>':
                out += QStringLiteral("&gt;");
                break;
            case u'\r':
                out += QStringLiteral("&#13;");
                break;
            case u'"':
                out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\"");
                break;
            case u'\n':
                out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n");
                break;
            case u'\t':
                out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t");
                break;
            default:
                if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) break;
                out += c;
            }
        }
        return out;
    }

    QString m_text;
    QStringList m_names;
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
    w.open(QStringLiteral("OKVED"));
    for (const QString &code : okvedCodes(okved))
        w.always(QStringLiteral("OKVED_CODE"), code);
    w.close();
}

const std::array<QString, balance::kGraphs> &quantityElements() {
    static const std::array<QString, balance::kGraphs> names = {
        QStringLiteral("TP2_BP_ACCUM_WASTE"), QStringLiteral("TP2_FORMING"),
        QStringLiteral("TP2_ARRIVAL"),        QStringLiteral("TP2_IMP_ARRIVAL"),
        QStringLiteral("TP2_ISPOTX"),         QStringLiteral("TP2_SOTX"),
        QStringLiteral("TP2_TRANSF"),         QStringLiteral("TP2_TR_ISPOTX"),
        QStringLiteral("TP2_TR_SOTX"),        QStringLiteral("TP2_TR_STOR"),
        QStringLiteral("TP2_TR_DISP"),        QStringLiteral("TP2_RAZM"),
        QStringLiteral("TP2_RAZM_STOR"),      QStringLiteral("TP2_RAZM_DISP"),
        QStringLiteral("TP2_ACCUM_WASTE")};
    return names;
}

} // namespace

QString formatQuantity(std::optional<double> value) {
    // Adding 0.0 turns a negative zero (-0.0004 rounded) into 0, so it never reads "-0.000".
    // QString::number always writes a point, whatever the user's locale.
    const double rounded = balance::roundTo3(value.value_or(0.0)) + 0.0;
    return QString::number(rounded, 'f', 3) + QStringLiteral("000");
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

QByteArray reportDocument(const Input &in) {
    const OrgRequisites &org = in.org.requisites;
    const YearRequisites &year = in.year.requisites;
    const QString idEo = objectId(org.inn, in.object.id);
    const QString okato = org.okato.left(8) + QStringLiteral("000");
    const QString address = objectAddress(year.index, year.address, year.street);

    Writer w;
    w.open(QStringLiteral("DATA_PACKET_NI"),
           {{QStringLiteral("Version"), QStringLiteral("1.6")},
            {QStringLiteral("Program"), QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)")},
            {QStringLiteral("ExpDate"),
             in.exportTime.isValid()
                 ? QLocale::c().toString(in.exportTime, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
                 : QString()},
            {QStringLiteral("NUMB_COR_RPT"), QString()},
            {QStringLiteral("CALC_TYPE"), QStringLiteral("0")},
            {QStringLiteral("RPT_PERIOD"), QStringLiteral("0")},
            {QStringLiteral("YEAR"), QString::number(in.year.year)},
            {QStringLiteral("DocType"), QStringLiteral("3")},
            {QStringLiteral("RPN_TO"), in.authority.code}});

    w.open(QStringLiteral("ORG_INFO"));
    w.always(QStringLiteral("ID_ORG"), organizationId(org.inn, org.kpp, in.org.id));
    w.ifGiven(QStringLiteral("FNAME"), org.name);
    w.ifGiven(QStringLiteral("SNAME"), org.shortName);
    w.always(QStringLiteral("FINDIVID"), boolText(org.individual));
    w.ifGiven(QStringLiteral("INN"), org.inn);
    w.ifGiven(QStringLiteral("REG_DATE"), isoDate(org.regDate));
    w.ifGiven(QStringLiteral("KPP"), org.kpp);
    w.always(QStringLiteral("ADDJ_OKATO"), okato);
    w.always(QStringLiteral("ADDJ_INDEX"), org.index);
    w.always(QStringLiteral("ADDR_JUR"), org.address);
    w.always(QStringLiteral("ADDJ_STREET"), org.street);
    w.always(QStringLiteral("ADDF_OKATO"), okato);
    w.always(QStringLiteral("ADDF_INDEX"), org.index);
    w.always(QStringLiteral("ADDR_FACT"), org.address);
    w.always(QStringLiteral("ADDF_STREET"), org.street);
    w.ifGiven(QStringLiteral("PHONE"), year.phone);
    w.always(QStringLiteral("ORG_SCALE"), orgScaleCode(org.scale));
    w.ifGiven(QStringLiteral("CHIEF"), year.director);
    w.always(QStringLiteral("SEP_DIV"), boolText(org.separateDivision));
    w.ifGiven(QStringLiteral("OKPO"), year.okpo);
    writeOkved(w, year.okved);

    w.open(QStringLiteral("EMISS_OBJECT"));
    w.always(QStringLiteral("ID_EO"), idEo);
    w.ifGiven(QStringLiteral("NAME_EO"), in.object.name);
    w.ifGiven(QStringLiteral("OKATO"), in.object.okato);
    w.always(QStringLiteral("ADDR_EO"), in.object.address);
    w.close();

    w.open(QStringLiteral("RPT_2TP_WASTE"));
    w.always(QStringLiteral("DOC_YEAR"), QString::number(in.year.year));
    w.ifGiven(QStringLiteral("RPN_CODE"), in.authority.code);
    w.ifGiven(QStringLiteral("ROSPRIR"), in.authority.fullName);
    w.always(QStringLiteral("ID_EO"), idEo);
    w.ifGiven(QStringLiteral("FNAME"), org.name);
    w.ifGiven(QStringLiteral("SNAME"), org.shortName);
    w.always(QStringLiteral("ADDR_STR"), address);
    w.always(QStringLiteral("POST_ADDR"), address);
    w.ifGiven(QStringLiteral("INN"), org.inn);
    w.ifGiven(QStringLiteral("OKPO"), year.okpo);
    w.ifGiven(QStringLiteral("PHONE"), year.compilerPhone);
    // The element named OKATO has always carried the year's OKTMO code.
    w.ifGiven(QStringLiteral("OKATO"), year.oktmo);
    w.ifGiven(QStringLiteral("OFFICIAL"), year.compilerPost);
    w.ifGiven(QStringLiteral("FIO_OFFICIAL"), year.compilerName);
    writeOkved(w, year.okved);
    w.always(QStringLiteral("CREATE_DATE"), isoDate(year.documentDate));
    w.always(QStringLiteral("NEXP_DISPFASIL"), formatCount(in.year.burialObjects));
    w.always(QStringLiteral("NEXP_BADDISPFASIL"), formatCount(in.year.burialObjectsNotStd));
    w.always(QStringLiteral("SEXP_DISPFASIL"), formatArea(in.year.burialArea));
    w.ifGiven(QStringLiteral("RPT_OKATO"), in.object.oktmo);
    for (const WasteRow &row : in.rows) {
        w.open(QStringLiteral("RPT_2TP_WASTE_FACT"));
        w.ifGiven(QStringLiteral("NONE_FKKO_NAME"), row.name);
        w.ifGiven(QStringLiteral("WST_CODE"), row.fkko);
        w.always(QStringLiteral("WSTYPE"), QString::number(row.dangerClass));
        for (int g = 0; g < balance::kGraphs; ++g)
            w.always(quantityElements()[g], formatQuantity(row.graphs[g]));
        w.close();
    }
    w.close(); // RPT_2TP_WASTE
    w.close(); // ORG_INFO
    w.close(); // DATA_PACKET_NI
    return w.bytes();
}

} // namespace report
