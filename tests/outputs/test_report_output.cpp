// The one export every output runs: the boxes, the folders, the file's name and the file written
// whole, shown with a made-up format so that what the workflow does is seen apart from any format.
#include "ReportFileName.h"
#include "ReportOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace report;

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15, 30));

ExportStep box(const QString &text, StepEffect effect, StepStage stage) {
    return {text, QStringLiteral("Сообщение"), StepIcon::Question, StepButtons::OkCancel, effect, stage, {}};
}

// Writes the time it is given; fails half-way when told to.
class TextOutput final : public outputs::ReportOutput {
public:
    QList<ExportStep> boxes{
        box(QStringLiteral("Сформировать?"), StepEffect::Ask, StepStage::AfterFolders),
        box(QStringLiteral("Готово. Открыть папку?"), StepEffect::Ask, StepStage::AfterWriting)};
    std::optional<ExportStep> refusal;
    bool failHalfWay = false;

    outputs::Offer offer() const override { return {}; }
    QString extension() const override { return QStringLiteral(".txt"); }
    QList<ExportStep> steps(const ExportSubject &, const ExportSetup &) const override { return boxes; }
    std::variant<outputs::Writer, ExportStep> read(const ExportSubject &,
                                                   const ExportSetup &) const override {
        if (refusal) return *refusal;
        return outputs::Writer([this](const QString &path, const QDateTime &time) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot open");
            file.write(time.toString(Qt::ISODate).toUtf8());
            if (failHalfWay) throw std::runtime_error("диск заполнен");
        });
    }
};

class RunOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        subject.org.inn = QStringLiteral("7707083893");
        subject.org.kpp = QStringLiteral("773601001");
        subject.org.shortName = QStringLiteral("Водоканал");
        subject.yearId = 7;
        subject.year = 2025;
        subject.yearRequisites.okato = QStringLiteral("45286590000");
        subject.objectId = 3;
        setup.programDir = dir.path();
        setup.clock = [this] { return now; };
    }
    ExportResult run() {
        shown.clear();
        return outputs::runOutput(output, subject, setup, [this](const ExportStep &step) {
            shown << step.text;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    // Where the report of `time` goes, under the output's extension.
    QString pathAt(const QDateTime &time) {
        const ReportPlace at = reportPlace({dir.path(), subject.org.inn, subject.org.kpp, subject.year,
                                            subject.org.shortName, subject.yearRequisites.okato, time});
        return at.folder + u'/' + at.fileName.chopped(4) + QStringLiteral(".txt");
    }
    QString folder() { return QFileInfo(pathAt(kNow)).path(); }
    static QByteArray contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TextOutput output;
    ExportSubject subject;
    ExportSetup setup;
    QDateTime now = kNow;
    QList<bool> answers;
    QStringList shown;
};

} // namespace

TEST_F(RunOutput, WritesTheFileUnderTheReportsNameWithTheOutputsExtension) {
    answers = {true, true};
    const ExportResult result = run();
    EXPECT_EQ(result.outcome, ExportOutcome::Written);
    EXPECT_EQ(result.filePath, pathAt(kNow));
    EXPECT_EQ(result.folder, folder());
    EXPECT_TRUE(result.openFolder);
    EXPECT_EQ(contents(result.filePath), kNow.toString(Qt::ISODate).toUtf8());
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Сформировать?"), QStringLiteral("Готово. Открыть папку?")}));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QFileInfo(result.filePath).fileName()});
}

TEST_F(RunOutput, WhatEndsTheExportBeforeWritingLeavesNoFile) {
    const ExportStep stop = box(QStringLiteral("Стоп"), StepEffect::Stop, StepStage::BeforeWriting);
    const ExportStep ask = box(QStringLiteral("Продолжить?"), StepEffect::Ask, StepStage::BeforeWriting);
    const struct {
        const char *name;
        QList<ExportStep> boxes;
        std::optional<ExportStep> refusal;
        QList<bool> answers;
        bool folderMade;
        QString lastBox;
    } cases[] = {
        {"a stop before the folders", {stop, output.boxes.last()}, {}, {}, false, QStringLiteral("Стоп")},
        {"Cancel to a question",
         {ask, output.boxes.last()},
         {},
         {false},
         false,
         QStringLiteral("Продолжить?")},
        {"Cancel after the folders", output.boxes, {}, {false}, true, QStringLiteral("Сформировать?")},
        // Nothing fit to write: the output's own box, and no folder when none was needed yet.
        {"a refusal", {output.boxes.last()}, objectLostStep(), {}, false, objectLostStep().text},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        output.boxes = c.boxes;
        output.refusal = c.refusal;
        answers = c.answers;
        const ExportResult result = run();
        EXPECT_EQ(result.outcome, ExportOutcome::Stopped);
        EXPECT_FALSE(result.openFolder);
        EXPECT_EQ(shown.last(), c.lastBox);
        EXPECT_EQ(QFileInfo::exists(folder()), c.folderMade);
        EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
        QDir(dir.filePath(QStringLiteral("Отчеты"))).removeRecursively();
    }
}

TEST_F(RunOutput, AWriterThatFailsLeavesNothingAndTellsItsCause) {
    output.failHalfWay = true;
    std::optional<ExportStep> told;
    const ExportResult result = outputs::runOutput(output, subject, setup, [&told](const ExportStep &step) {
        told = step;
        return true;
    });
    EXPECT_EQ(result.outcome, ExportOutcome::Failed);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text, exportFailedStep().text);
    EXPECT_EQ(told->details, QStringLiteral("Не удалось записать файл %1: диск заполнен").arg(pathAt(kNow)));
    // Not even the temporary file is left.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The name carries the time to the second. A script keeps a report written earlier in that second
// and waits for the next one, which the file then carries; the window puts its file in its place.
TEST_F(RunOutput, AnEarlierReportOfTheSameSecondIsKeptOnlyWhenAsked) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "replaced");
        QDir(dir.filePath(QStringLiteral("Отчеты"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile earlier(pathAt(kNow));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        setup.keepEarlierReports = keep;
        int asked = 0;
        // The clock turns to the next second after a few readings.
        setup.clock = [&asked] { return ++asked < 4 ? kNow : kNow.addSecs(1); };
        const ExportResult result = run();
        ASSERT_EQ(result.outcome, ExportOutcome::Written);
        const QDateTime written = keep ? kNow.addSecs(1) : kNow;
        EXPECT_EQ(result.filePath, pathAt(written));
        EXPECT_EQ(contents(result.filePath), written.toString(Qt::ISODate).toUtf8());
        if (keep) {
            EXPECT_EQ(contents(pathAt(kNow)), "earlier");
        }
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), keep ? 2 : 1);
    }
}
