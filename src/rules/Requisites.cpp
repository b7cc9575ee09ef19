#include "Requisites.h"

#include "SqlText.h"

namespace {
bool allDigits(const QString &s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int checkDigit(const QString &digits, std::initializer_list<int> weights) {
    int sum = 0, i = 0;
    for (const int w : weights)
        sum += w * digits.at(i++).digitValue();
    return sum % 11 % 10;
}

QString dateSql(const QDate &d) {
    return d.isValid() ? QuoteSqlText(d.toString(QStringLiteral("dd.MM.yyyy"))) : QStringLiteral("NULL");
}

QString problem(const char *field, const char *what) {
    return QStringLiteral("Поле {%1}: %2").arg(QString::fromUtf8(field), QString::fromUtf8(what));
}

void addProblem(FormProblems &p, const char *column, const char *field, const char *what) {
    p.texts << problem(field, what);
    p.fields << QString::fromLatin1(column);
}
} // namespace

bool CheckINN(const QString &inn) {
    // Stored data may hold anything; only a string of digits can carry control digits.
    if ((inn.size() != 10 && inn.size() != 12) || !allDigits(inn)) return false;
    if (inn.count(QLatin1Char('0')) == inn.size()) return true;
    if (inn.size() == 10) return checkDigit(inn, {2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(9).digitValue();
    return checkDigit(inn, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(10).digitValue() &&
           checkDigit(inn, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(11).digitValue();
}

bool CheckKPP(const QString &kpp, const QString &inn) {
    if (inn.size() == 10) return kpp.size() == 9;
    if (inn.size() == 12) return kpp.isEmpty();
    return false;
}

QString problemsQuestion(const QStringList &problems) {
    QString text = QStringLiteral("Обнаружены следующие ошибки:\n");
    for (const QString &p : problems)
        text += p + QStringLiteral("\r\n");
    return text + QStringLiteral("\nСохранить изменения?");
}

QString indexSqlValue(const QString &index) {
    QString digits = index;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty()) return QStringLiteral("NULL");
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return QString::number(ok ? value : 0);
}

bool orgNameGiven(const OrgRequisites &r) {
    return !r.name.trimmed().isEmpty();
}

FormProblems orgFormProblems(const OrgRequisites &r) {
    FormProblems p;
    auto add = [&p](const char *column, const char *field, const char *what) {
        addProblem(p, column, field, what);
    };
    if (r.shortName.trimmed().isEmpty()) add("SNAME", "Краткое наименование", "не заполнено");
    if (!CheckINN(r.inn)) add("INN", "ИНН организации", "некорректное значение");
    if (!CheckKPP(r.kpp, r.inn)) add("KPP", "КПП организации", "некорректное значение");
    if (r.index.trimmed().isEmpty()) add("ADDJ_INDEX", "Индекс", "не заполнено");
    if (r.address.trimmed().isEmpty()) add("ADDRESS", "Адрес", "не заполнено");
    if (r.street.trimmed().isEmpty()) add("ADDJ_STREET", "Улица", "не заполнено");
    return p;
}

QStringList orgProblems(const OrgRequisites &r) {
    return orgFormProblems(r).texts;
}

QStringList orgUpdateStatement(const OrgRequisites &r, int orgId) {
    QStringList s;
    s << QStringLiteral("update \"ORGANIZATIONS\" set ") << QStringLiteral("  name = ") + QuoteSqlText(r.name)
      << QStringLiteral(", sname = ") + QuoteSqlText(r.shortName)
      << QStringLiteral(", inn = ") + QuoteSqlText(r.inn) << QStringLiteral(", kpp = ") + QuoteSqlText(r.kpp)
      << QStringLiteral(", addj_index = ") + indexSqlValue(r.index)
      << QStringLiteral(", address = ") + QuoteSqlText(r.address)
      << QStringLiteral(", addj_street = ") + QuoteSqlText(r.street)
      << QStringLiteral(", director = ") + QuoteSqlText(r.director)
      << QStringLiteral(", phonenumber = ") + QuoteSqlText(r.phone)
      << QStringLiteral(", org_scale = ") + QString::number(r.scale);
    // A cleared date is stored as empty: leaving the column alone would bring the old date back.
    s << QStringLiteral(", reg_date= ") + dateSql(r.regDate);
    s << QStringLiteral(", findivid = ") + QString::number(r.individual ? 1 : 0)
      << QStringLiteral(", sep_div = ") + QString::number(r.separateDivision ? 1 : 0)
      << QStringLiteral(", okpo = ") + QuoteSqlText(r.okpo)
      << QStringLiteral(", okved = ") + QuoteSqlText(r.okved)
      << QStringLiteral(", okonh = ") + QuoteSqlText(r.okonh)
      << QStringLiteral(", okato = ") + QuoteSqlText(r.okato)
      << QStringLiteral(", oktmo = ") + QuoteSqlText(r.oktmo)
      << QStringLiteral(", okogu = ") + QuoteSqlText(r.okogu)
      << QStringLiteral(", okopf = ") + QuoteSqlText(r.okopf)
      << QStringLiteral(", okfs = ") + QuoteSqlText(r.okfs)
      << QStringLiteral("where \"_ID_ORG\" = ") + QString::number(orgId);
    return s;
}

FormProblems yearFormProblems(const YearRequisites &r) {
    FormProblems p;
    auto add = [&p](const char *column, const char *field, const char *what) {
        addProblem(p, column, field, what);
    };
    // Only the index and the street are checked with blanks removed.
    if (r.index.trimmed().isEmpty()) add("ADDJ_INDEX", "Индекс", "не заполнено");
    if (r.address.isEmpty()) add("ADDRESS", "Адрес", "не заполнено");
    if (r.street.trimmed().isEmpty()) add("ADDJ_STREET", "Улица", "не заполнено");
    struct Filled {
        const QString &value;
        const char *column;
        const char *field;
    };
    const Filled filled[] = {
        {r.phone, "PHONENUMBER", "Телефон"},
        {r.director, "DIRECTOR", "Руководитель организации"},
        {r.okpo, "OKPO", "Код организации по ОКПО"},
        {r.okved, "OKVED", "Код организации по ОКВЕД"},
        {r.okato, "OKATO", "Код организации по ОКАТО"},
        {r.oktmo, "OKTMO", "Код организации по ОКТMО"}, // the "M" is Latin, as the form has always shown it
        {r.compilerPost, "COMPILEDFORMPOST", "Должность"},
        {r.compilerName, "COMPILEDFORMNAME", "ФИО"},
        {r.compilerPhone, "COMPILERPHONE", "Номер телефона"},
    };
    for (const Filled &f : filled)
        if (f.value.isEmpty()) add(f.column, f.field, "не заполнено");
    if (!r.documentDate.isValid()) add("DOCUMENTDATE", "Дата заполнения", "не заполнено");
    if (r.authority.isEmpty()) add("ROSPRIR", "Орган РПН", "не заполнено");
    return p;
}

QStringList yearProblems(const YearRequisites &r) {
    return yearFormProblems(r).texts;
}

QStringList yearUpdateStatement(const YearRequisites &r, int yearId) {
    QStringList s;
    s << QStringLiteral("UPDATE Years set ") << QStringLiteral(" address = ") + QuoteSqlText(r.address)
      << QStringLiteral(", addj_index = ") + indexSqlValue(r.index)
      << QStringLiteral(", addj_street = ") + QuoteSqlText(r.street)
      << QStringLiteral(", phonenumber = ") + QuoteSqlText(r.phone)
      << QStringLiteral(", director = ") + QuoteSqlText(r.director)
      << QStringLiteral(", edoc_id = ") + QuoteSqlText(r.edocId)
      << QStringLiteral(", rosprir = ") + QuoteSqlText(r.authority)
      << QStringLiteral(", okpo = ") + QuoteSqlText(r.okpo)
      << QStringLiteral(", okved = ") + QuoteSqlText(r.okved)
      << QStringLiteral(", okonh = ") + QuoteSqlText(r.okonh)
      << QStringLiteral(", okato = ") + QuoteSqlText(r.okato)
      << QStringLiteral(", oktmo = ") + QuoteSqlText(r.oktmo)
      << QStringLiteral(", okogu = ") + QuoteSqlText(r.okogu)
      << QStringLiteral(", okopf = ") + QuoteSqlText(r.okopf)
      << QStringLiteral(", okfs = ") + QuoteSqlText(r.okfs)
      << QStringLiteral(", CompiledFormPost = ") + QuoteSqlText(r.compilerPost)
      << QStringLiteral(", CompiledFormName = ") + QuoteSqlText(r.compilerName)
      << QStringLiteral(", CompilerPhone = ") + QuoteSqlText(r.compilerPhone);
    s << QStringLiteral(", DocumentDate= ") + dateSql(r.documentDate);
    s << QStringLiteral(" where \"_ID_YEAR\" = ") + QString::number(yearId);
    return s;
}

int parseYear(const QString &text) {
    bool ok = false;
    const int year = text.toInt(&ok);
    return ok ? year : -1;
}

QString objectAddress(const QString &index, const QString &address, const QString &street) {
    QString result;
    if (!index.isEmpty()) result += index + QStringLiteral(", ");
    if (!address.isEmpty()) result += address + QStringLiteral(", ");
    if (!street.isEmpty()) result += street;
    return result;
}
