/*
 * Checks the requisites an organization's form and a year's form hold, and builds the texts a form
 * shows for them. checkInn tests control digits through checkDigit, while checkKpp only compares
 * lengths against the INN. The two form checks append each problem through addProblem, which adds
 * a text and its column together so both lists keep the same index. indexValue and objectAddress
 * turn the postal index and the address parts into what is stored and shown.
 */
#include "Requisites.h"

namespace {
bool allDigits(const QString &s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Weighted sum of the leading digits, one per weight, taken mod 11 and then mod 10, so a remainder
// of 10 gives 0. The caller must pass at least as many digits as weights. Example: for
// "1234567894" the ten-digit weights give 1·2+2·4+…+9·8 = 279, and 279 % 11 = 4, which matches the
// last digit.
int checkDigit(const QString &digits, std::initializer_list<int> weights) {
    int sum = 0, i = 0;
    for (const int w : weights)
        sum += w * digits.at(i++).digitValue();
    return sum % 11 % 10;
}

// Gives, for example, "Поле {Индекс}: не заполнено". Both parts are read as UTF-8 because the call
// sites pass Cyrillic literals.
QString problem(const char *field, const char *what) {
    return QStringLiteral("Поле {%1}: %2").arg(QString::fromUtf8(field), QString::fromUtf8(what));
}

void addProblem(FormProblems &p, const char *column, const char *field, const char *what) {
    p.texts << problem(field, what);
    p.fields << QString::fromLatin1(column);
}

} // namespace

bool checkInn(const QString &inn) {
    // Stored data may hold anything; only a string of digits can carry control digits.
    if ((inn.size() != 10 && inn.size() != 12) || !allDigits(inn)) return false;
    if (inn.count(QLatin1Char('0')) == inn.size()) return true;
    if (inn.size() == 10) return checkDigit(inn, {2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(9).digitValue();
    // A 12-digit INN has two control digits. The first weights cover ten digits and check the
    // eleventh. The second weights cover eleven digits, including that eleventh, and check the
    // twelfth.
    return checkDigit(inn, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(10).digitValue() &&
           checkDigit(inn, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(11).digitValue();
}

bool checkKpp(const QString &kpp, const QString &inn) {
    // Any other INN length fails whatever the KPP, so a blank INN also yields a KPP problem in
    // orgFormProblems.
    if (inn.size() == 10) return kpp.size() == 9;
    if (inn.size() == 12) return kpp.isEmpty();
    return false;
}

bool formDigits(const QString &text, int maxLength) {
    return text.size() <= maxLength && allDigits(text);
}

QString problemsQuestion(const QStringList &problems) {
    QString text = QStringLiteral("Обнаружены следующие ошибки:\n");
    for (const QString &p : problems)
        text += p + QStringLiteral("\r\n");
    return text + QStringLiteral("\nСохранить изменения?");
}

// Only plain spaces are removed. "123 456" gives 123456, but a tab or a letter makes the parse
// fail and the value 0.
QVariant indexValue(const QString &index) {
    QString digits = index;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty()) return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return ok ? value : qlonglong(0);
}

bool orgNameGiven(const OrgRequisites &r) {
    return !r.name.trimmed().isEmpty();
}

FormProblems orgFormProblems(const OrgRequisites &r) {
    FormProblems p;
    auto add = [&p](const char *column, const char *field, const char *what) {
        addProblem(p, column, field, what);
    };
    // Problems are appended in the form's field order, which is the order the list shows them.
    if (r.shortName.trimmed().isEmpty()) add("SNAME", "Краткое наименование", "не заполнено");
    if (!checkInn(r.inn)) add("INN", "ИНН организации", "некорректное значение");
    if (!checkKpp(r.kpp, r.inn)) add("KPP", "КПП организации", "некорректное значение");
    if (r.index.trimmed().isEmpty()) add("ADDJ_INDEX", "Индекс", "не заполнено");
    if (r.address.trimmed().isEmpty()) add("ADDRESS", "Адрес", "не заполнено");
    if (r.street.trimmed().isEmpty()) add("ADDJ_STREET", "Улица", "не заполнено");
    return p;
}

QStringList orgProblems(const OrgRequisites &r) {
    return orgFormProblems(r).texts;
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
    // Each entry refers to a field of r, so the array is valid only inside this call. Its order
    // sets the order of the listed problems. These fields count as missing only when exactly
    // empty, so a field of blanks passes.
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

int parseYear(const QString &text) {
    bool ok = false;
    const int year = text.toInt(&ok);
    return ok ? year : -1;
}

// Example: ("123456", "", "Main St") gives "123456, Main St", and ("123456", "Town", "") gives
// "123456, Town, ".
QString objectAddress(const QString &index, const QString &address, const QString &street) {
    QString result;
    if (!index.isEmpty()) result += index + QStringLiteral(", ");
    if (!address.isEmpty()) result += address + QStringLiteral(", ");
    if (!street.isEmpty()) result += street;
    return result;
}
