#include "ReportReader.h"

#include "BalanceRules.h"
#include "Requisites.h"
#include "TypedNumber.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

namespace report {

namespace {

// The elements that hold elements, each with the children the writer puts into it and whether
// a child may come more than once. Every other element holds text only. An element anywhere
// else, or a second one of a kind that comes once, would be dropped unread: the file is refused.
using Children = QHash<QString, bool>; // name → repeats
using Containers = QHash<QString, Children>;
// A waste row's quantities are the form's.
Containers containers(const wasteform::Form &form) {
    const auto once = [](std::initializer_list<const char *> names) {
        Children c;
        for (const char *name : names)
            c.insert(QLatin1String(name), false);
        return c;
    };
    Children orgInfo =
        once({"ID_ORG",     "FNAME",      "SNAME",       "FINDIVID",     "INN",          "REG_DATE",
              "KPP",        "ADDJ_OKATO", "ADDJ_INDEX",  "ADDR_JUR",     "ADDJ_STREET",  "ADDF_OKATO",
              "ADDF_INDEX", "ADDR_FACT",  "ADDF_STREET", "PHONE",        "ORG_SCALE",    "CHIEF",
              "SEP_DIV",    "OKPO",       "OKVED",       "EMISS_OBJECT", "RPT_2TP_WASTE"});
    Children waste = once(
        {"DOC_YEAR",       "RPN_CODE",     "ROSPRIR", "ID_EO",       "FNAME",          "SNAME",
         "ADDR_STR",       "POST_ADDR",    "INN",     "OKPO",        "PHONE",          "OKATO",
         "OFFICIAL",       "FIO_OFFICIAL", "OKVED",   "CREATE_DATE", "NEXP_DISPFASIL", "NEXP_BADDISPFASIL",
         "SEXP_DISPFASIL", "RPT_OKATO"});
    waste.insert(QStringLiteral("RPT_2TP_WASTE_FACT"), true);
    Children fact = once({"NONE_FKKO_NAME", "WST_CODE", "WSTYPE"});
    for (const wasteform::Graph &g : form.graphs())
        fact.insert(g.element, false);
    return Containers{
        {QStringLiteral("DATA_PACKET_NI"), once({"ORG_INFO"})},
        {QStringLiteral("ORG_INFO"), orgInfo},
        {QStringLiteral("OKVED"), Children{{QStringLiteral("OKVED_CODE"), true}}},
        {QStringLiteral("EMISS_OBJECT"), once({"ID_EO", "NAME_EO", "OKATO", "ADDR_EO"})},
        {QStringLiteral("RPT_2TP_WASTE"), waste},
        {QStringLiteral("RPT_2TP_WASTE_FACT"), fact},
    };
}

// Why a file is refused; line 0 when no line helps.
struct Refusal {
    QString text;
    qint64 line = 0;
};

// A value as a message quotes it: a long one is cut.
QString quoted(const QString &value) {
    constexpr qsizetype kShown = 40;
    return value.size() <= kShown ? value : value.left(kShown) + QStringLiteral("…");
}

// One element as read: a leaf keeps its text exactly (blanks are a value), a container its
// children; the white space between elements is layout and is dropped.
struct Node {
    QString name;
    QString text;
    qint64 line = 0;
    QXmlStreamAttributes attributes;
    const Children *allowed = nullptr; // null for a leaf
    std::vector<std::unique_ptr<Node>> children;

    const Node *child(QAnyStringView childName) const {
        for (const auto &c : children)
            if (QAnyStringView::equal(c->name, childName)) return c.get();
        return nullptr;
    }
    const Node &required(QAnyStringView childName) const {
        if (const Node *c = child(childName)) return *c;
        throw Refusal{
            QStringLiteral("нет обязательного элемента %1 в элементе %2").arg(childName.toString(), name),
            line};
    }
    // The text of a leaf that may be left out; empty when it is.
    QString optional(const char *childName) const {
        const Node *c = child(childName);
        return c ? c->text : QString();
    }
};

// The nodes point into `grammar`, which outlives them.
std::unique_ptr<Node> parse(const QByteArray &bytes, const Containers &grammar) {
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
            // With its prefix: an element of another namespace is not the writer's.
            node->name = xml.qualifiedName().toString();
            node->line = xml.lineNumber();
            node->attributes = xml.attributes();
            const auto rule = grammar.constFind(node->name);
            if (rule != grammar.cend()) node->allowed = &rule.value();
            Node *at = node.get();
            if (open.empty()) {
                if (node->name != QLatin1String("DATA_PACKET_NI"))
                    throw Refusal{QStringLiteral("это не отчет 2-ТП (отходы): корневой элемент %1 вместо "
                                                 "DATA_PACKET_NI")
                                      .arg(node->name),
                                  node->line};
                root = std::move(node);
            } else {
                Node &parent = *open.back();
                const auto kind =
                    parent.allowed ? parent.allowed->constFind(at->name) : Children::const_iterator();
                if (!parent.allowed || kind == parent.allowed->cend())
                    throw Refusal{
                        QStringLiteral("элемент %1 не ожидается в элементе %2").arg(at->name, parent.name),
                        at->line};
                if (!kind.value() && parent.child(at->name))
                    throw Refusal{
                        QStringLiteral("элемент %1 встречается в элементе %2 второй раз, а может быть "
                                       "только один")
                            .arg(at->name, parent.name),
                        at->line};
                parent.children.push_back(std::move(node));
            }
            open.push_back(at);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (open.empty()) break;
            if (!open.back()->allowed) {
                open.back()->text += xml.text();
            } else if (!xml.text().trimmed().isEmpty()) {
                // Between a container's elements only layout: text there would be dropped unread.
                throw Refusal{QStringLiteral("в элементе %1 текст «%2» вне вложенных элементов")
                                  .arg(open.back()->name, quoted(xml.text().trimmed().toString())),
                              xml.lineNumber()};
            }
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
    return Refusal{QStringLiteral("в элементе %1 значение «%2», а должно быть %3")
                       .arg(node.name, quoted(node.text), expected),
                   node.line};
}

// A number as the writer writes it: digits with a point, perhaps a minus; no grouping, no
// exponent. Blanks around it are layout.
bool plainNumber(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return shape.match(text).hasMatch();
}

// A waste quantity as the tables take it when typed (balance::parseQuantity), kept digit for
// digit: the register's double keeps 15 significant digits, more would be stored as another number.
double quantity(const Node &node) {
    const QString text = node.text.trimmed();
    const std::optional<double> value =
        plainNumber(text) ? balance::parseQuantity(text, QLocale::c()) : std::nullopt;
    if (!value) throw wrongKind(node, QStringLiteral("количество отходов в тоннах (число с точкой)"));
    if (significantDigits(text) > kKeptDigits)
        throw wrongKind(
            node,
            QStringLiteral("количество отходов в тоннах не более чем из %1 значащих цифр").arg(kKeptDigits));
    return *value;
}

// The burial area as the burial panel takes it.
double burialArea(const Node &node) {
    const QString text = node.text.trimmed();
    const TypedNumber typed = plainNumber(text) ? parseTypedNumber(text, QLocale::c()) : TypedNumber{};
    const qsizetype point = text.indexOf(u'.');
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (!typed.isNumber() || typed.value < 0 || typed.value > balance::kBurialFigureMax ||
        decimals > balance::kBurialAreaDecimals)
        throw wrongKind(node,
                        QStringLiteral("занимаемая площадь объектов захоронения, га: число с точкой от 0 "
                                       "до %1, не более %2 знаков после точки")
                            .arg(QString::number(balance::kBurialFigureMax, 'f', 0))
                            .arg(balance::kBurialAreaDecimals));
    return typed.value;
}

qint64 integer(const Node &node, qint64 lowest, qint64 highest, const QString &expected) {
    bool ok = false;
    const qint64 value = node.text.trimmed().toLongLong(&ok);
    if (!ok || value < lowest || value > highest) throw wrongKind(node, expected);
    return value;
}

// A count of burial objects as the burial panel takes it.
double burialCount(const Node &node, const char *what) {
    return double(
        integer(node, 0, qint64(balance::kBurialFigureMax),
                QStringLiteral("%1: целое число от 0 до %2")
                    .arg(QString::fromUtf8(what), QString::number(balance::kBurialFigureMax, 'f', 0))));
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

WasteRow wasteRow(const Node &fact, const wasteform::Form &form) {
    WasteRow row(form.size());
    row.name = fact.optional("NONE_FKKO_NAME");
    row.code = fact.optional("WST_CODE");
    row.dangerClass =
        int(integer(fact.required("WSTYPE"), 0, 5, QStringLiteral("класс опасности от 0 до 5")));
    for (int g = 0; g < form.size(); ++g)
        row.graphs.set(g, quantity(fact.required(form.graph(g).element)));
    return row;
}

Input read(const Node &root, const wasteform::Form &form) {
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
    // Organizations without INN are found as such: by an empty INN and KPP. A given INN and KPP
    // are what the organization's form holds and the export writes: a trailing blank or a letter
    // would make another organization beside the one meant.
    const Node *inn = info.child("INN");
    org.inn = inn ? inn->text : QString();
    if (!org.inn.isEmpty() && !checkInn(org.inn))
        throw wrongKind(*inn,
                        QStringLiteral("ИНН организации из 10 или 12 цифр с верными контрольными цифрами"));
    if (const Node *reg = info.child("REG_DATE")) {
        org.regDate = date(*reg);
        if (!org.regDate.isValid()) throw wrongKind(*reg, QStringLiteral("дата в виде ГГГГ-ММ-ДД"));
    }
    const Node *kpp = info.child("KPP");
    org.kpp = kpp ? kpp->text : QString();
    const QString kppKind = QStringLiteral("КПП организации из %1 цифр").arg(kKppMaxLength);
    if (kpp && !formDigits(org.kpp, kKppMaxLength)) throw wrongKind(*kpp, kppKind);
    if (!org.inn.isEmpty() && !checkKpp(org.kpp, org.inn)) {
        if (org.inn.size() == 12)
            throw Refusal{
                QStringLiteral("в элементе KPP значение «%1», а у организации с ИНН из 12 цифр КПП нет")
                    .arg(quoted(org.kpp)),
                kpp->line};
        if (kpp) throw wrongKind(*kpp, kppKind);
        throw Refusal{QStringLiteral("нет элемента KPP (КПП организации), обязательного при ИНН из 10 цифр"),
                      inn->line};
    }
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
    // The writer repeats the organization's INN here; another one would be dropped unread.
    if (const Node *copy = waste.child("INN"); copy && copy->text != org.inn)
        throw Refusal{QStringLiteral("ИНН в элементе INN раздела RPT_2TP_WASTE («%1») не совпадает с ИНН "
                                     "организации в разделе ORG_INFO («%2»)")
                          .arg(quoted(copy->text), quoted(org.inn)),
                      copy->line};
    const AddressParts address = splitAddressLine(waste.required("ADDR_STR").text);
    year.index = address.index;
    year.address = address.address;
    year.street = address.street;
    year.compilerPhone = waste.optional("PHONE");
    year.oktmo = waste.optional("OKATO");
    year.compilerPost = waste.optional("OFFICIAL");
    year.compilerName = waste.optional("FIO_OFFICIAL");
    year.documentDate = date(waste.required("CREATE_DATE"));
    in.year.burialObjects = burialCount(waste.required("NEXP_DISPFASIL"), "количество объектов захоронения");
    in.year.burialObjectsNotStd = burialCount(waste.required("NEXP_BADDISPFASIL"),
                                              "количество объектов захоронения, не отвечающих нормативам");
    in.year.burialArea = burialArea(waste.required("SEXP_DISPFASIL"));
    in.object.oktmo = waste.optional("RPT_OKATO");
    for (const auto &c : waste.children)
        if (c->name == QLatin1String("RPT_2TP_WASTE_FACT")) in.rows.append(wasteRow(*c, form));
    return in;
}

} // namespace

ReadReport readReportDocument(const QByteArray &bytes, const QString &fileName, const wasteform::Form &form) {
    try {
        const Containers grammar = containers(form);
        const std::unique_ptr<Node> root = parse(bytes, grammar);
        return {read(*root, form), {}};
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
