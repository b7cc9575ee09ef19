/*
 * Turns what the export command read into the ordered message boxes of the XML export. exportSteps
 * runs its checks in a fixed order: a chosen year, a single object, the object's class 0 rows,
 * then inadmissible rows of any object. Next come the required organization, year and object
 * fields, the optional fields, and a confirmation. Last are the authority lookup and status and
 * the closing question; the function returns as soon as it adds a Stop. Local helpers build Stop
 * and Ask steps and gather field messages, and the last three functions give the boxes for
 * failures while writing.
 */
#include "ReportChecks.h"

#include "BalanceRules.h"

namespace report {

namespace {

// Built once on first use and shared by every step with this caption.
const QString &errorCaption() {
    static const QString s = QStringLiteral("Ошибка");
    return s;
}
const QString &messageCaption() {
    static const QString s = QStringLiteral("Сообщение");
    return s;
}

// Offers OK only with effect Stop. The icon defaults to Error and the stage to before writing, and
// details stay empty.
ExportStep stop(const QString &text, StepIcon icon = StepIcon::Error,
                StepStage stage = StepStage::BeforeWriting) {
    return {text, errorCaption(), icon, StepButtons::Ok, StepEffect::Stop, stage, {}};
}

// Offers OK and Cancel with effect Ask, under the message caption.
ExportStep ask(const QString &text, StepIcon icon, StepStage stage = StepStage::BeforeWriting) {
    return {text, messageCaption(), icon, StepButtons::OkCancel, StepEffect::Ask, stage, {}};
}

// Blanks alone count as not filled here, unlike the object fields below.
bool blank(const QString &s) {
    return s.trimmed().isEmpty();
}

// The field name comes as a UTF-8 literal and is set in braces.
QString notFilled(const char *field) {
    return QStringLiteral("Поле {%1}: не заполнено").arg(QString::fromUtf8(field));
}

QString objectNotFilled(const char *field) {
    return QStringLiteral("Поле {%1} объекта: не заполнено").arg(QString::fromUtf8(field));
}

// The heading ends with LF, each message with CR LF, and the tail follows the last message
// directly: two messages give heading, m1, CR LF, m2, CR LF, tail.
QString errorList(const QStringList &messages, const QString &tail) {
    QString text = QStringLiteral("Обнаружены следующие ошибки:\n");
    for (const QString &m : messages)
        text += m + QStringLiteral("\r\n");
    return text + tail;
}

// Every failed field is collected, so one box lists them all instead of stopping at the first.
QStringList requisitesErrors(const OrgRequisites &org, const YearRequisites &year) {
    QStringList m;
    if (blank(org.name)) m << notFilled("Наименование организации");
    if (blank(org.shortName)) m << notFilled("Краткое наименование");
    if (!checkInn(org.inn)) m << QStringLiteral("Поле {ИНН организации}: некорректное значение");
    // The KPP is judged together with the INN.
    if (!checkKpp(org.kpp, org.inn)) m << QStringLiteral("Поле {КПП организации}: некорректное значение");
    if (blank(year.okato)) m << notFilled("ОКАТО");
    if (blank(year.index)) m << notFilled("Индекс");
    if (blank(year.address)) m << notFilled("Адрес");
    if (blank(year.street)) m << notFilled("Улица");
    if (blank(year.authority)) m << notFilled("Орган РПН");
    return m;
}

// Object columns are tested as stored: a name of blanks only is a name.
QStringList objectErrors(const EmissionObject &o) {
    QStringList m;
    if (o.name.isEmpty()) m << objectNotFilled("Наименование");
    if (o.address.isEmpty()) m << objectNotFilled("Адрес");
    if (o.okato.isEmpty()) m << objectNotFilled("ОКАТО");
    // The M is the Latin capital letter, as the message has always shown it.
    if (o.oktmo.isEmpty()) m << objectNotFilled("ОКТMО");
    return m;
}

// These fields never block; exportSteps turns them into one question.
QStringList warnings(const YearRequisites &year) {
    QStringList m;
    if (blank(year.okved)) m << notFilled("ОКВЭД");
    if (blank(year.compilerPost)) m << notFilled("Должность");
    if (blank(year.compilerName)) m << notFilled("ФИО");
    if (blank(year.compilerPhone)) m << notFilled("Номер телефона");
    // A null date is invalid as well and counts as not filled.
    if (!year.documentDate.isValid()) m << notFilled("Дата заполнения");
    return m;
}

QString confirmation(const EmissionObject &o) {
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("Будет сформирован отчет по объекту:\n") +
           QStringLiteral("Наименование объекта: ") + o.name + br + QStringLiteral("Адрес: ") + o.address +
           br + QStringLiteral("ОКАТО: ") + o.okato + br + QStringLiteral("ОКТМО: ") + o.oktmo + br;
}

} // namespace

// A missing value counts as 0. Received 0.9994 against imported 1.0 rounds to 0.999, below 1.000,
// and blocks; an end stock of -0.0004 rounds to zero and passes.
bool inadmissibleRow(const CheckRow &row) {
    const double received = balance::roundTo3(row.received.value_or(0));
    const double imported = balance::roundTo3(row.imported.value_or(0));
    return received < imported || balance::roundTo3(row.endStock.value_or(0)) < 0;
}

QList<ExportStep> exportSteps(const CheckInput &in) {
    QList<ExportStep> steps;
    // Without a year, the list is this single Stop with a warning icon, and nothing else is
    // checked.
    if (in.yearId == -1) return {stop(QStringLiteral("Не выбран год отчетности."), StepIcon::Warning)};
    // Object 0 is the whole-organization view, which this export does not cover.
    if (in.objectId == 0)
        return {
            stop(QStringLiteral("Нельзя выгрузить отчет по всей организации. Выберите конкретный объект."))};

    for (const CheckRow &r : in.yearRows) {
        // Only the exported object's rows count, and one question covers any number of class 0
        // rows.
        if (r.objectId == in.objectId && r.dangerClass == 0) {
            steps << ask(
                QStringLiteral("В таблице присутствуют вещества с неопределенным классом опасности (0). "
                               "Укажите класс опасности для этих веществ (в графе «Г» ячейки выделены "
                               "красным цветом).\n\nПродолжить формирование отчета?"),
                StepIcon::Warning);
            break;
        }
    }

    // Rows of every object of the year count here, not only the exported object's.
    for (const CheckRow &r : in.yearRows) {
        if (inadmissibleRow(r)) {
            steps << stop(
                QStringLiteral("В таблице присутствуют вещества с недопустимым значением в 3(4) и 15 "
                               "графах (выделены красным цветом). Формирование отчета невозможно."));
            // The class 0 question, when added, still comes before this Stop.
            return steps;
        }
    }

    // Requisite errors are gathered first but shown only together with the object's errors, in one
    // box.
    QStringList errors = requisitesErrors(in.org, in.year);
    // A missing object stops the export before the fields collected so far are shown.
    if (!in.object) {
        steps << stop(QStringLiteral("Не найден объект."));
        return steps;
    }
    errors << objectErrors(*in.object);
    if (!errors.isEmpty()) {
        steps << stop(errorList(errors, QStringLiteral("\nДля формирования отчета указанные поля должны быть "
                                                       "заполнены.")));
        return steps;
    }

    // Reached only when no required field is missing; the warnings become a question, not a Stop.
    const QStringList warned = warnings(in.year);
    if (!warned.isEmpty())
        steps << ask(
            errorList(warned, QStringLiteral("\nСформированный отчет, возможно, не будет принят в "
                                             "Управлении Росприроднадзора.\n\nПродолжить формирование "
                                             "отчета?")),
            StepIcon::Warning);

    steps << ExportStep{confirmation(*in.object),
                        messageCaption(),
                        StepIcon::Information,
                        StepButtons::Ok,
                        StepEffect::Inform,
                        StepStage::BeforeWriting,
                        {}};

    // This Stop carries the stage after the folders are made, so the runner shows it only once
    // they exist.
    if (!in.authority) {
        steps << stop(QStringLiteral("Не удалось определить код управления РПН."), StepIcon::Error,
                      StepStage::AfterFolders);
        return steps;
    }

    // An authority that is not acting only informs, after the file is written, and does not end
    // the export.
    if (!RpnTable::isActing(*in.authority))
        steps << ExportStep{
            QStringLiteral("Указанный орган Росприроднадзора не действует!\nДля передачи отчета "
                           "через портал приема отчетности выберите действующий орган "
                           "Росприроднадзора."),
            QStringLiteral("Внимание"),
            StepIcon::Warning,
            StepButtons::Ok,
            StepEffect::Inform,
            StepStage::AfterWriting,
            {}};

    // Added last, so every list without a Stop ends with this question.
    steps << ask(
        QStringLiteral("XML отчет успешно сформирован. Открыть папку с отчетом?\n\nИмя файла XML отчета "
                       "содержит дату и время формирования отчета с точностью до секунды. В связи с этим, "
                       "повторно сформированный отчет НЕ ЗАМЕНЯЕТ предыдущий, а создается НОВЫЙ файл. При "
                       "сдаче XML отчета через портал Росприроднадзора обратите внимание на дату-время "
                       "отчета в имени файла для исключения сдачи старых отчетов."),
        StepIcon::Question, StepStage::AfterWriting);
    return steps;
}

// The cause goes into details only, so the text stays the same whatever failed.
ExportStep exportFailedStep(const QString &cause) {
    ExportStep step = stop(QStringLiteral("Возникли ошибки при формировании отчета."), StepIcon::Error,
                           StepStage::AfterFolders);
    step.details = cause;
    return step;
}

// `where` names the row and graph in the words firstNonFiniteQuantity uses.
ExportStep nonFiniteQuantityStep(const QString &where) {
    return stop(
        QStringLiteral("Отчет не сформирован: в строке ") + where +
            QStringLiteral(" записано не число. Исправьте значение в таблице и повторите формирование "
                           "отчета."),
        StepIcon::Error, StepStage::AfterFolders);
}

// Shown after the folders are made, like the other failures while writing.
ExportStep objectLostStep() {
    return stop(QStringLiteral("Не удалось определить объект."), StepIcon::Error, StepStage::AfterFolders);
}

} // namespace report
