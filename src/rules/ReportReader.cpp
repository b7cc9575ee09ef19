#include "ReportReader.h"

#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace report {

namespace {

// Why a file is refused; line 0 when no line helps.
struct Refusal {
    QString text;
    qint64 line = 0;
};

// One element as read: a leaf keeps its text exactly (blanks are a value), a container its
// children; the white space between elements is layout and is dropped.
struct Node {
    QString name;
    QString text;
    qint64 line = 0;
    QXmlStreamAttributes attributes;
    std::vector<std::unique_ptr<Node>> children;

    const Node *child(const char *childName) const {
        for (const auto &c : children)
            if (c->name == QLatin1String(childName)) return c.get();
        return nullptr;
    }
    const Node &required(const char *childName) const {
        if (const Node *c = child(childName)) return *c;
        throw Refusal{
            QStringLiteral("нет обязательного элемента %1 в элементе %2").arg(QLatin1String(childName), name),
            line};
    }
    // The text of a leaf that may be left out; empty when it is.
    QString optional(const char *childName) const {
        const Node *c = child(childName);
        return c ? c->text : QString();
    }
};

std::unique_ptr<Node> parse(const QByteArray &bytes) {
    QXmlStreamReader xml(bytes);
    // Only the file itself: no entity of any kind is expanded, whatever the document declares.
    xml.setEntityResolver(nullptr);
    std::unique_ptr<Node> root;
    std::vector<Node *> open;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // A DTD could declare entities that expand without end or read other files: such a
            // document is never read, whatever it declares.
            throw Refusal{
                xml.entityDeclarations().isEmpty()
                    ? QStringLiteral("документ содержит объявление типа документа (DTD); такие "
                                     "файлы не загружаются")
                    : QStringLiteral("документ объявляет сущности (DTD); такие файлы не загружаются"),
                xml.lineNumber()};
        case QXmlStreamReader::EntityReference:
            throw Refusal{QStringLiteral("документ ссылается на сущность %1; такие файлы не загружаются")
                              .arg(xml.name()),
                          xml.lineNumber()};
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<Node>();
            node->name = xml.name().toString();
            node->line = xml.lineNumber();
            node->attributes = xml.attributes();
            Node *at = node.get();
            if (open.empty()) {
                if (node->name != QLatin1String("DATA_PACKET_NI"))
                    throw Refusal{QStringLiteral("это не отчет 2-ТП (отходы): корневой элемент %1 вместо "
                                                 "DATA_PACKET_NI")
                                      .arg(node->name),
                                  node->line};
                root = std::move(node);
            } else {
                // Text before a child was the layout of a container.
                open.back()->text.clear();
                open.back()->children.push_back(std::move(node));
            }
            open.push_back(at);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty() && open.back()->children.empty()) open.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !root)
            throw Refusal{QStringLiteral("файл пуст или не является документом XML"), 0};
        throw Refusal{QStringLiteral("файл не является правильно построенным документом XML: %1")
                          .arg(xml.errorString()),
                      xml.lineNumber()};
    }
    if (!root) throw Refusal{QStringLiteral("файл пуст или не является документом XML"), 0};
    return root;
}

Refusal wrongKind(const Node &node, const QString &expected) {
    return Refusal{
        QStringLiteral("в элементе %1 значение «%2», а должно быть %3").arg(node.name, node.text, expected),
        node.line};
}

// A number as the writer writes it: a point, no grouping; blanks around it are layout.
double number(const Node &node, const QString &expected) {
    bool ok = false;
    const QString text = node.text.trimmed();
    const double value = text.contains(u',') ? 0.0 : text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) throw wrongKind(node, expected);
    return value;
}

qint64 integer(const Node &node, qint64 lowest, qint64 highest, const QString &expected) {
    bool ok = false;
    const qint64 value = node.text.trimmed().toLongLong(&ok);
    if (!ok || value < lowest || value > highest) throw wrongKind(node, expected);
    return value;
}

bool flag(const Node &node) {
    const QString text = node.text.trimmed();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    throw wrongKind(node, QStringLiteral("true или false"));
}

// A date "yyyy-mm-dd"; an empty element is no date.
QDate date(const Node &node) {
    const QString text = node.text.trimmed();
    if (text.isEmpty()) return {};
    const QDate value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!value.isValid()) throw wrongKind(node, QStringLiteral("дата в виде ГГГГ-ММ-ДД"));
    return value;
}

// A postal index as the register keeps it: digits only, or nothing.
QString postalIndex(const Node &node) {
    const QString text = node.text.trimmed();
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 0x7F)
            throw wrongKind(node, QStringLiteral("почтовый индекс из цифр"));
    if (text.size() > 18) throw wrongKind(node, QStringLiteral("почтовый индекс из цифр"));
    return text;
}

int scalePosition(const Node &node) {
    const qint64 code = integer(node, 0, 6, QStringLiteral("код размера предприятия 0, 3, 4, 5 или 6"));
    if (code == 1 || code == 2)
        throw wrongKind(node, QStringLiteral("код размера предприятия 0, 3, 4, 5 или 6"));
    return code == 0 ? 0 : int(code - 2);
}

QStringList okvedOf(const Node *okved) {
    QStringList codes;
    if (!okved) return codes;
    for (const auto &c : okved->children)
        if (c->name == QLatin1String("OKVED_CODE")) codes.append(c->text);
    return codes;
}

const std::array<const char *, balance::kGraphs> kQuantityElements = {
    "TP2_BP_ACCUM_WASTE", "TP2_FORMING", "TP2_ARRIVAL",   "TP2_IMP_ARRIVAL", "TP2_ISPOTX",
    "TP2_SOTX",           "TP2_TRANSF",  "TP2_TR_ISPOTX", "TP2_TR_SOTX",     "TP2_TR_STOR",
    "TP2_TR_DISP",        "TP2_RAZM",    "TP2_RAZM_STOR", "TP2_RAZM_DISP",   "TP2_ACCUM_WASTE"};

WasteRow wasteRow(const Node &fact) {
    WasteRow row;
    row.name = fact.optional("NONE_FKKO_NAME");
    row.fkko = fact.optional("WST_CODE");
    row.dangerClass =
        int(integer(fact.required("WSTYPE"), 0, 5, QStringLiteral("класс опасности от 0 до 5")));
    for (int g = 0; g < balance::kGraphs; ++g)
        row.graphs[g] = number(fact.required(kQuantityElements[g]),
                               QStringLiteral("количество отходов в тоннах (число с точкой)"));
    return row;
}

Input read(const Node &root) {
    Input in;
    const QString yearText = root.attributes.value(QLatin1String("YEAR")).toString();
    if (!root.attributes.hasAttribute(QLatin1String("YEAR")))
        throw Refusal{QStringLiteral("нет обязательного атрибута YEAR элемента DATA_PACKET_NI"), root.line};
    bool yearOk = false;
    in.year.year = yearText.trimmed().toInt(&yearOk);
    if (!yearOk || !yearInRange(in.year.year))
        throw Refusal{
            QStringLiteral("в атрибуте YEAR значение «%1», а должен быть год от 2005 до 2050").arg(yearText),
            root.line};
    in.exportTime = QDateTime::fromString(root.attributes.value(QLatin1String("ExpDate")).toString(),
                                          QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));

    const Node &info = root.required("ORG_INFO");
    info.required("ID_ORG");
    OrgRequisites &org = in.org.requisites;
    org.name = info.optional("FNAME");
    org.shortName = info.optional("SNAME");
    org.individual = flag(info.required("FINDIVID"));
    // Organizations without INN are found as such: by an empty INN and KPP.
    org.inn = info.optional("INN");
    if (const Node *reg = info.child("REG_DATE")) {
        org.regDate = date(*reg);
        if (!org.regDate.isValid()) throw wrongKind(*reg, QStringLiteral("дата в виде ГГГГ-ММ-ДД"));
    }
    org.kpp = info.optional("KPP");
    // The writer puts "000" after the first eight characters of the OKATO; a shorter code gets
    // them back as it was, so that the next report reads the same.
    org.okato = info.required("ADDJ_OKATO").text;
    if (org.okato.size() < 11 && org.okato.endsWith(QLatin1String("000"))) org.okato.chop(3);
    org.index = postalIndex(info.required("ADDJ_INDEX"));
    org.address = info.required("ADDR_JUR").text;
    org.street = info.required("ADDJ_STREET").text;
    org.scale = scalePosition(info.required("ORG_SCALE"));
    org.separateDivision = flag(info.required("SEP_DIV"));

    YearRequisites &year = in.year.requisites;
    year.phone = info.optional("PHONE");
    year.director = info.optional("CHIEF");
    year.okpo = info.optional("OKPO");
    year.okved = joinOkvedCodes(okvedOf(info.child("OKVED")));
    // An OKVED element without codes came from a text of separators only; one keeps it.
    if (info.child("OKVED") && year.okved.isEmpty()) year.okved = QStringLiteral(",");
    // The report carries the year's codes, not the organization's own; the territory of its
    // address is the organization's OKATO in either.
    year.okato = org.okato;

    const Node &object = info.required("EMISS_OBJECT");
    object.required("ID_EO");
    in.object.name = object.optional("NAME_EO");
    in.object.okato = object.optional("OKATO");
    in.object.address = object.required("ADDR_EO").text;

    const Node &waste = info.required("RPT_2TP_WASTE");
    if (const Node *docYear = waste.child("DOC_YEAR");
        docYear && docYear->text.trimmed() != yearText.trimmed())
        throw Refusal{QStringLiteral("год в элементе DOC_YEAR (%1) не совпадает с годом отчета (%2)")
                          .arg(docYear->text, yearText),
                      docYear->line};
    in.authority.code = root.attributes.value(QLatin1String("RPN_TO")).toString();
    if (in.authority.code.isEmpty()) in.authority.code = waste.optional("RPN_CODE");
    in.authority.fullName = waste.optional("ROSPRIR");
    waste.required("ID_EO");
    const AddressParts address = splitAddressLine(waste.required("ADDR_STR").text);
    year.index = address.index;
    year.address = address.address;
    year.street = address.street;
    year.compilerPhone = waste.optional("PHONE");
    year.oktmo = waste.optional("OKATO");
    year.compilerPost = waste.optional("OFFICIAL");
    year.compilerName = waste.optional("FIO_OFFICIAL");
    year.documentDate = date(waste.required("CREATE_DATE"));
    in.year.burialObjects =
        double(integer(waste.required("NEXP_DISPFASIL"), 0, 1'000'000'000, QStringLiteral("целое число")));
    in.year.burialObjectsNotStd =
        double(integer(waste.required("NEXP_BADDISPFASIL"), 0, 1'000'000'000, QStringLiteral("целое число")));
    in.year.burialArea = number(waste.required("SEXP_DISPFASIL"), QStringLiteral("площадь (число с точкой)"));
    in.object.oktmo = waste.optional("RPT_OKATO");
    for (const auto &c : waste.children)
        if (c->name == QLatin1String("RPT_2TP_WASTE_FACT")) in.rows.append(wasteRow(*c));
    return in;
}

} // namespace

ReadReport readReportDocument(const QByteArray &bytes, const QString &fileName) {
    try {
        const std::unique_ptr<Node> root = parse(bytes);
        return {read(*root), {}};
    } catch (const Refusal &r) {
        QString text = QStringLiteral("Файл «%1» не загружен: %2").arg(fileName, r.text);
        if (r.line > 0) text += QStringLiteral(" (строка %1)").arg(r.line);
        return {std::nullopt, text + u'.'};
    }
}

const RpnRow *documentAuthority(const RpnTable &table, const RpnRow &written) {
    const RpnRow *byCode = nullptr;
    int withCode = 0;
    for (const RpnRow &row : table.rows()) {
        if (row.code == written.code && row.fullName == written.fullName) return &row;
        if (!written.code.isEmpty() && row.code == written.code) {
            byCode = &row;
            ++withCode;
        }
    }
    if (withCode == 1) return byCode;
    if (written.fullName.isEmpty()) return nullptr;
    for (const RpnRow &row : table.rows())
        if (row.fullName == written.fullName) return &row;
    return nullptr;
}

AddressParts splitAddressLine(const QString &line) {
    AddressParts parts;
    const QLatin1String separator(", ");
    QString rest = line;
    const qsizetype comma = line.indexOf(separator);
    if (comma > 0) {
        const QString head = line.left(comma);
        bool ok = false;
        const qlonglong value = head.toLongLong(&ok);
        // Only a number the register gives back digit for digit ("012345" would come back as
        // "12345").
        if (ok && QString::number(value) == head && value > 0) {
            parts.index = head;
            rest = line.mid(comma + separator.size());
        }
    }
    const qsizetype next = rest.indexOf(separator);
    if (next > 0) {
        parts.address = rest.left(next);
        parts.street = rest.mid(next + separator.size());
    } else {
        parts.street = rest;
    }
    return parts;
}

QString joinOkvedCodes(const QStringList &codes) {
    QStringList parts;
    for (const QString &code : codes) {
        const bool plain =
            !code.isEmpty() && !code.startsWith(u'"') && std::none_of(code.begin(), code.end(), [](QChar c) {
                return c == u',' || c.isSpace() || c.unicode() < 0x20;
            });
        if (plain) {
            parts.append(code);
        } else {
            QString quoted = code;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts.append(u'"' + quoted + u'"');
        }
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace report
