/*
 * Checks exportSteps, which turns a CheckInput into the list of message boxes an XML report export
 * goes through, plus the fixed failure boxes. Each ExportStep carries text, caption, icon,
 * buttons, an effect (Inform, Ask or Stop) and its stage (BeforeWriting, AfterFolders or
 * AfterWriting). In every expected list a Stop step is last, while an Ask step is followed by what
 * comes if the user agrees. Selection errors precede everything, a missing object precedes the
 * field list, blocking fields precede the preparer warning, and the class-0 question precedes the
 * inadmissible stop.
 */
#include "ReportChecks.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace report {
// Failures show the box as the user would read it.
void PrintTo(const ExportStep &s, std::ostream *os) {
    *os << "{" << s.caption.toStdString() << " | " << s.text.toStdString() << " | icon "
        << static_cast<int>(s.icon) << " buttons " << static_cast<int>(s.buttons) << " effect "
        << static_cast<int>(s.effect) << " stage " << static_cast<int>(s.stage) << "}";
}
} // namespace report

using namespace report;

namespace {

// Id of the object being exported; rows with kObject + 1 stand for another object of the same
// year.
constexpr int kObject = 5;

// Input that passes every check, so each test changes one thing and the remaining steps are those
// of a valid export.
CheckInput validInput() {
    CheckInput in;
    in.yearId = 7;
    in.objectId = kObject;
    in.org.name = "ООО \"Водоканал\"";
    in.org.shortName = "ГорВодоканал";
    in.org.inn = "7707083893";
    in.org.kpp = "773601001";
    in.year.okato = "45286590000";
    in.year.index = "101000";
    in.year.address = "г. Москва";
    in.year.street = "ул. Тверская, 1";
    in.year.authority = "Департамент Росприроднадзора по ЦФО";
    in.year.okved = "36.00";
    in.year.compilerPost = "Эколог";
    in.year.compilerName = "Иванова А. А.";
    in.year.compilerPhone = "+7 495 000-00-00";
    in.year.documentDate = QDate(2017, 3, 1);
    // Each CheckRow is object id, hazard class, graph 3, graph 4 and graph 15; both rows here are
    // admissible and neither has class 0.
    in.yearRows = {{kObject, 4, 2.0, 1.0, 0.0}, {6, 3, 0.0, 0.0, 5.0}};
    in.object =
        EmissionObject{kObject, "Площадка 1", "г. Москва, ул. Тверская, 1", "45286590000", "45382000"};
    // A non-empty third field marks the authority as acting, as the authority test below shows.
    in.authority = RpnRow{"Департамент Федеральной службы", "Департамент Росприроднадзора по ЦФО", "77"};
    return in;
}

// The heading line ends in \n and each field line in \r\n; this exact mix is part of what
// exportSteps must produce.
const QString kConfirmation = "Будет сформирован отчет по объекту:\n"
                              "Наименование объекта: Площадка 1\r\n"
                              "Адрес: г. Москва, ул. Тверская, 1\r\n"
                              "ОКАТО: 45286590000\r\n"
                              "ОКТМО: 45382000\r\n";

// Informs before writing, showing the object's name, address and codes.
const ExportStep kConfirm{kConfirmation,
                          "Сообщение",
                          StepIcon::Information,
                          StepButtons::Ok,
                          StepEffect::Inform,
                          StepStage::BeforeWriting,
                          {}};

// Asks after writing whether to open the report folder, with Ok and Cancel.
const ExportStep kDone{
    "XML отчет успешно сформирован. Открыть папку с отчетом?\n\nИмя файла XML отчета содержит дату и время "
    "формирования отчета с точностью до секунды. В связи с этим, повторно сформированный отчет НЕ ЗАМЕНЯЕТ "
    "предыдущий, а создается НОВЫЙ файл. При сдаче XML отчета через портал Росприроднадзора обратите "
    "внимание на "
    "дату-время отчета в имени файла для исключения сдачи старых отчетов.",
    "Сообщение",
    StepIcon::Question,
    StepButtons::OkCancel,
    StepEffect::Ask,
    StepStage::AfterWriting,
    {}};

// An Ask step, so later steps can still follow it in the list.
const ExportStep kClassZero{
    "В таблице присутствуют вещества с неопределенным классом опасности (0). Укажите класс "
    "опасности для этих веществ (в графе «Г» ячейки выделены красным цветом).\n\n"
    "Продолжить формирование отчета?",
    "Сообщение",
    StepIcon::Warning,
    StepButtons::OkCancel,
    StepEffect::Ask,
    StepStage::BeforeWriting,
    {}};

// A Stop: rows with inadmissible graphs end the export before writing.
const ExportStep kInadmissible{"В таблице присутствуют вещества с недопустимым значением в 3(4) и 15 графах "
                               "(выделены красным цветом). Формирование отчета невозможно.",
                               "Ошибка",
                               StepIcon::Error,
                               StepButtons::Ok,
                               StepEffect::Stop,
                               StepStage::BeforeWriting,
                               {}};

// Every stop built here shares the caption, a single Ok and the stage before writing; only the
// no-year box passes a warning icon instead of the error icon.
ExportStep errorStop(const QString &text, StepIcon icon = StepIcon::Error) {
    return {text, "Ошибка", icon, StepButtons::Ok, StepEffect::Stop, StepStage::BeforeWriting, {}};
}

// The Stop text for blocking fields; it differs from warningText only in its closing lines.
QString blockingText(const QStringList &messages) {
    return "Обнаружены следующие ошибки:\n" + messages.join("\r\n") +
           "\r\n\nДля формирования отчета указанные поля должны быть заполнены.";
}

QString warningText(const QStringList &messages) {
    return "Обнаружены следующие ошибки:\n" + messages.join("\r\n") +
           "\r\n\nСформированный отчет, возможно, не будет принят в Управлении Росприроднадзора.\n\n"
           "Продолжить формирование отчета?";
}

// An Ask step listing incomplete preparer fields, with Ok and Cancel.
ExportStep warningAsk(const QStringList &messages) {
    return {warningText(messages),    "Сообщение", StepIcon::Warning, StepButtons::OkCancel, StepEffect::Ask,
            StepStage::BeforeWriting, {}};
}

using Change = std::function<void(CheckInput &)>;

} // namespace

// With nothing wrong, only the object confirmation and the closing question remain.
TEST(ExportSteps, ValidInputOnlyConfirmsTheObjectAndOffersTheFolder) {
    EXPECT_EQ(exportSteps(validInput()), (QList<ExportStep>{kConfirm, kDone}));
}

// yearId -1 means no year is chosen and objectId 0 means the whole-organization view; with both at
// once, the missing year is reported.
TEST(ExportSteps, SelectionStopsBeforeAnythingElse) {
    const ExportStep noYear = errorStop("Не выбран год отчетности.", StepIcon::Warning);
    const ExportStep wholeOrg =
        errorStop("Нельзя выгрузить отчет по всей организации. Выберите конкретный объект.");
    const struct {
        const char *what;
        int yearId, objectId;
        ExportStep step;
    } cases[] = {
        {"no year", -1, kObject, noYear},
        {"no year in the whole-organization view", -1, 0, noYear},
        {"whole-organization view", 7, 0, wholeOrg},
    };
    for (const auto &c : cases) {
        CheckInput in = validInput();
        in.yearId = c.yearId;
        in.objectId = c.objectId;
        // Empty requisites and a row with class 0, graph 3 below graph 4 and a negative graph 15
        // would each raise a box, so the single expected step proves the selection check stops
        // first.
        in.org = OrgRequisites{}; // nothing else is looked at
        in.yearRows = {{c.objectId, 0, 0.0, 5.0, -1.0}};
        EXPECT_EQ(exportSteps(in), QList<ExportStep>{c.step}) << c.what;
    }
}

// Only rows of the exported object count for the class question, and it is asked once however many
// such rows there are.
TEST(ExportSteps, UndeterminedClassOfThisObjectAsksFirst) {
    const struct {
        const char *what;
        QList<CheckRow> rows;
        bool asks;
    } cases[] = {
        {"class 0 in this object", {{kObject, 0, 1.0, 0.0, 1.0}}, true},
        {"two rows of class 0 ask once", {{kObject, 0, 1.0, 0.0, 1.0}, {kObject, 0, 2.0, 0.0, 2.0}}, true},
        {"class 0 in another object", {{kObject + 1, 0, 1.0, 0.0, 1.0}, {kObject, 1, 1.0, 0.0, 1.0}}, false},
        {"classes 1 and 5", {{kObject, 1, 1.0, 0.0, 1.0}, {kObject, 5, 1.0, 0.0, 1.0}}, false},
    };
    for (const auto &c : cases) {
        CheckInput in = validInput();
        in.yearRows = c.rows;
        const QList<ExportStep> expected =
            c.asks ? QList<ExportStep>{kClassZero, kConfirm, kDone} : QList<ExportStep>{kConfirm, kDone};
        EXPECT_EQ(exportSteps(in), expected) << c.what;
    }
}

// Rows of any object can stop the export, and graph 3 below graph 4 or graph 15 below zero is
// judged after three-place rounding. 1.0001 against 1.0004 is 1.000 against 1.000 and passes,
// while 1.0004 against 1.0006 is 1.000 against 1.001 and stops. -0.0004 rounds to -0.000 and
// passes, -0.0006 rounds to -0.001 and stops, and a missing value reads as 0.
TEST(ExportSteps, InadmissibleGraphsOfAnyObjectStop) {
    const struct {
        const char *what;
        CheckRow row;
        bool blocks;
    } cases[] = {
        {"graph 3 below graph 4", {kObject, 4, 1.0, 2.0, 1.0}, true},
        {"graph 3 below graph 4 in another object", {kObject + 1, 4, 1.0, 2.0, 1.0}, true},
        {"negative graph 15 in another object", {kObject + 1, 4, 0.0, 0.0, -0.5}, true},
        {"equal after rounding (1.0001 against 1.0004)", {kObject, 4, 1.0001, 1.0004, 0.0}, false},
        {"below after rounding", {kObject, 4, 1.0004, 1.0006, 0.0}, true},
        {"graph 15 rounding to zero", {kObject, 4, 0.0, 0.0, -0.0004}, false},
        {"graph 15 rounding below zero", {kObject, 4, 0.0, 0.0, -0.0006}, true},
        {"graph 3 equal to graph 4", {kObject, 4, 3.0, 3.0, 0.0}, false},
        {"graph 3 without a value reads as 0", {kObject, 4, std::nullopt, 0.5, 0.0}, true},
        {"no values at all", {kObject, 4, std::nullopt, std::nullopt, std::nullopt}, false},
    };
    for (const auto &c : cases) {
        CheckInput in = validInput();
        in.yearRows << c.row;
        const QList<ExportStep> expected =
            c.blocks ? QList<ExportStep>{kInadmissible} : QList<ExportStep>{kConfirm, kDone};
        EXPECT_EQ(exportSteps(in), expected) << c.what;
        // inadmissibleRow applies the same rule to one row on its own.
        EXPECT_EQ(inadmissibleRow(c.row), c.blocks) << c.what;
    }

    // The class question comes first and may be answered before the stop.
    CheckInput in = validInput();
    // The class-0 row belongs to this object and the inadmissible row to another; the stop follows
    // the question, and the confirmation never comes.
    in.yearRows = {{kObject, 0, 1.0, 0.0, 1.0}, {kObject + 1, 4, 1.0, 2.0, 1.0}};
    EXPECT_EQ(exportSteps(in), (QList<ExportStep>{kClassZero, kInadmissible}));
}

// Blocking fields are gathered into one Stop, and organization and year fields that hold only
// blanks count as empty. A wrong INN control digit fails the INN, and with a 12-digit INN the
// filled KPP is reported instead. An empty INN or KPP is reported as an incorrect value rather
// than as unfilled.
TEST(ExportSteps, MissingFieldsStopWithTheirList) {
    const struct {
        const char *what;
        Change change;
        QStringList messages;
    } cases[] = {
        {"organization name of blanks",
         [](CheckInput &in) { in.org.name = " \t "; },
         {"Поле {Наименование организации}: не заполнено"}},
        {"short name",
         [](CheckInput &in) { in.org.shortName.clear(); },
         {"Поле {Краткое наименование}: не заполнено"}},
        {"INN control digit",
         [](CheckInput &in) { in.org.inn = "7707083894"; },
         {"Поле {ИНН организации}: некорректное значение"}},
        {"KPP of a 12-digit INN",
         [](CheckInput &in) { in.org.inn = "500100732259"; },
         {"Поле {КПП организации}: некорректное значение"}},
        {"INN and KPP empty",
         [](CheckInput &in) {
             in.org.inn.clear();
             in.org.kpp.clear();
         },
         {"Поле {ИНН организации}: некорректное значение", "Поле {КПП организации}: некорректное значение"}},
        {"year OKATO", [](CheckInput &in) { in.year.okato = "  "; }, {"Поле {ОКАТО}: не заполнено"}},
        {"index", [](CheckInput &in) { in.year.index.clear(); }, {"Поле {Индекс}: не заполнено"}},
        {"address", [](CheckInput &in) { in.year.address.clear(); }, {"Поле {Адрес}: не заполнено"}},
        {"street", [](CheckInput &in) { in.year.street = "\n"; }, {"Поле {Улица}: не заполнено"}},
        {"authority", [](CheckInput &in) { in.year.authority.clear(); }, {"Поле {Орган РПН}: не заполнено"}},
        {"object name",
         [](CheckInput &in) { in.object->name.clear(); },
         {"Поле {Наименование} объекта: не заполнено"}},
        {"object address",
         [](CheckInput &in) { in.object->address.clear(); },
         {"Поле {Адрес} объекта: не заполнено"}},
        {"object OKATO",
         [](CheckInput &in) { in.object->okato.clear(); },
         {"Поле {ОКАТО} объекта: не заполнено"}},
        {"object OKTMO (Latin M)",
         [](CheckInput &in) { in.object->oktmo.clear(); },
         {QString::fromUtf8("Поле {ОКТ") + QLatin1Char('M') + QString::fromUtf8("О} объекта: не заполнено")}},
        {"every field, in order",
         [](CheckInput &in) {
             in.org = OrgRequisites{};
             in.year = YearRequisites{};
             // Only the object's id is kept, so every text field of all three parts is empty and
             // the full list appears in its fixed order: organization, year, then object.
             in.object = EmissionObject{kObject, {}, {}, {}, {}};
         },
         {"Поле {Наименование организации}: не заполнено", "Поле {Краткое наименование}: не заполнено",
          "Поле {ИНН организации}: некорректное значение", "Поле {КПП организации}: некорректное значение",
          "Поле {ОКАТО}: не заполнено", "Поле {Индекс}: не заполнено", "Поле {Адрес}: не заполнено",
          "Поле {Улица}: не заполнено", "Поле {Орган РПН}: не заполнено",
          "Поле {Наименование} объекта: не заполнено", "Поле {Адрес} объекта: не заполнено",
          "Поле {ОКАТО} объекта: не заполнено", "Поле {ОКТMО} объекта: не заполнено"}},
    };
    for (const auto &c : cases) {
        CheckInput in = validInput();
        c.change(in);
        // Each change yields a single Stop carrying exactly its messages.
        EXPECT_EQ(exportSteps(in), QList<ExportStep>{errorStop(blockingText(c.messages))}) << c.what;
    }

    // The list is the heading, each message with its line break, then the closing line.
    CheckInput in = validInput();
    in.year.street.clear();
    in.object->okato.clear();
    // Messages from a year field and an object field join into one list in field order.
    EXPECT_EQ(exportSteps(in).value(0).text,
              "Обнаружены следующие ошибки:\nПоле {Улица}: не заполнено\r\n"
              "Поле {ОКАТО} объекта: не заполнено\r\n\nДля формирования отчета "
              "указанные поля должны быть заполнены.");
}

// Object fields are checked without trimming: a blank name and address pass and are shown as
// typed, so the confirmation carries their spaces.
TEST(ExportSteps, ObjectFieldsAreNotTrimmed) {
    CheckInput in = validInput();
    in.object->name = "   ";
    in.object->address = " ";
    const QList<ExportStep> steps = exportSteps(in);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].text, "Будет сформирован отчет по объекту:\nНаименование объекта:    \r\nАдрес:  \r\n"
                             "ОКАТО: 45286590000\r\nОКТМО: 45382000\r\n");
}

// A missing object stops on its own, with or without other faults, so the object lookup comes
// before the collected field list.
TEST(ExportSteps, MissingObjectStopsWithoutTheCollectedList) {
    for (const bool withErrors : {false, true}) {
        CheckInput in = validInput();
        in.object.reset();
        if (withErrors) in.org.name.clear();
        EXPECT_EQ(exportSteps(in), QList<ExportStep>{errorStop("Не найден объект.")}) << withErrors;
    }
}

// Preparer fields only warn: the Ask step lists them, and the usual confirmation and closing
// question follow. Blanks count as empty, and an invalid QDate counts as no date.
TEST(ExportSteps, IncompletePreparerDataAsksBeforeTheConfirmation) {
    const struct {
        const char *what;
        Change change;
        QStringList messages;
    } cases[] = {
        {"OKVED of blanks", [](CheckInput &in) { in.year.okved = "   "; }, {"Поле {ОКВЭД}: не заполнено"}},
        {"post", [](CheckInput &in) { in.year.compilerPost.clear(); }, {"Поле {Должность}: не заполнено"}},
        {"name", [](CheckInput &in) { in.year.compilerName.clear(); }, {"Поле {ФИО}: не заполнено"}},
        {"phone",
         [](CheckInput &in) { in.year.compilerPhone = " "; },
         {"Поле {Номер телефона}: не заполнено"}},
        {"no document date",
         [](CheckInput &in) { in.year.documentDate = QDate(); },
         {"Поле {Дата заполнения}: не заполнено"}},
        {"every one, in order",
         [](CheckInput &in) {
             in.year.okved.clear();
             in.year.compilerPost.clear();
             in.year.compilerName.clear();
             in.year.compilerPhone.clear();
             in.year.documentDate = QDate();
         },
         {"Поле {ОКВЭД}: не заполнено", "Поле {Должность}: не заполнено", "Поле {ФИО}: не заполнено",
          "Поле {Номер телефона}: не заполнено", "Поле {Дата заполнения}: не заполнено"}},
    };
    for (const auto &c : cases) {
        CheckInput in = validInput();
        c.change(in);
        EXPECT_EQ(exportSteps(in), (QList<ExportStep>{warningAsk(c.messages), kConfirm, kDone})) << c.what;
    }

    // Blocking fields win: the preparer's data is not asked about then.
    CheckInput in = validInput();
    in.year.okved.clear();
    in.year.index.clear();
    EXPECT_EQ(exportSteps(in), QList<ExportStep>{errorStop(blockingText({"Поле {Индекс}: не заполнено"}))});
}

// An empty authority code adds an Inform box after writing, ahead of the closing question. An
// authority not found stops at the AfterFolders stage after the confirmation, so the closing
// question never comes.
TEST(ExportSteps, AuthorityDecidesAfterTheFoldersAndAfterWriting) {
    const ExportStep notFound{"Не удалось определить код управления РПН.",
                              "Ошибка",
                              StepIcon::Error,
                              StepButtons::Ok,
                              StepEffect::Stop,
                              StepStage::AfterFolders,
                              {}};
    const ExportStep inactive{
        "Указанный орган Росприроднадзора не действует!\nДля передачи отчета через портал "
        "приема отчетности выберите действующий орган Росприроднадзора.",
        "Внимание",
        StepIcon::Warning,
        StepButtons::Ok,
        StepEffect::Inform,
        StepStage::AfterWriting,
        {}};
    const struct {
        const char *what;
        std::optional<RpnRow> authority;
        QList<ExportStep> steps;
    } cases[] = {
        {"acting", RpnRow{"", "", "77"}, {kConfirm, kDone}},
        {"not acting", RpnRow{"", "", ""}, {kConfirm, inactive, kDone}},
        {"not found", std::nullopt, {kConfirm, notFound}},
    };
    for (const auto &c : cases) {
        CheckInput in = validInput();
        in.authority = c.authority;
        EXPECT_EQ(exportSteps(in), c.steps) << c.what;
    }
}

// Both failure boxes are fixed Stop steps at the AfterFolders stage, and their details stay empty
// when no cause is given.
TEST(ExportSteps, FailuresWhileWritingStop) {
    EXPECT_EQ(exportFailedStep(), (ExportStep{"Возникли ошибки при формировании отчета.",
                                              "Ошибка",
                                              StepIcon::Error,
                                              StepButtons::Ok,
                                              StepEffect::Stop,
                                              StepStage::AfterFolders,
                                              {}}));
    EXPECT_EQ(objectLostStep(), (ExportStep{"Не удалось определить объект.",
                                            "Ошибка",
                                            StepIcon::Error,
                                            StepButtons::Ok,
                                            StepEffect::Stop,
                                            StepStage::AfterFolders,
                                            {}}));
    // The cause goes with the box, never into its text.
    const ExportStep failed = exportFailedStep("Нет места на диске");
    EXPECT_EQ(failed.text, "Возникли ошибки при формировании отчета.");
    // details holds the cause exactly as passed, while the text stays the generic failure line.
    EXPECT_EQ(failed.details, "Нет места на диске");
}
