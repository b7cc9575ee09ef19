#pragma once
// Where the XML report goes: the folder "Отчеты" beside the program, in it the INN-KPP folder, in
// it the year folder, and the file name 45_2тпо_ГорВодоканал_2016_год_09-12-2026_15-04-14.xml.
// No file system here: the export creates the folders and writes the file.
//
// The names are made safe on every platform, because the INN, KPP, OKATO and short name are typed
// by the user: characters a file system refuses or that make a path, control characters and
// leading or trailing dots and blanks are dropped, and a name stays within 255 bytes of UTF-8.
// Whatever the INN and KPP hold, the folder is inside <program folder>/Отчеты.
#include <QDateTime>
#include <QString>

namespace report {

// What the place of one report is made of, as the panels and rows hold it.
struct FileNameInput {
    QString programDir;   // the folder of the program file
    QString inn, kpp;     // stored INN and KPP of the organization
    int year = 0;         // YEAR
    QString shortName;    // shortNameEdit
    QString okato;        // okatoEdit; its first two characters are the region
    QDateTime exportTime; // taken once by the export; the document's ExpDate uses the same value
};

struct ReportPlace {
    QString folder;   // "/" separators, no trailing one
    QString fileName; // no folder
    QString filePath() const { return folder + u'/' + fileName; }
};

// The longest file or folder name, in bytes of UTF-8, that every common file system takes.
inline constexpr int kMaxNameBytes = 255;

// <programDir>/Отчеты
QString reportsRoot(const QString &programDir);

// <programDir>/Отчеты/<INN>-<KPP>/<year>; an empty INN reads "Без ИНН", an empty KPP "Без КПП".
// Also what the open-folder command opens.
QString reportFolder(const QString &programDir, const QString &inn, const QString &kpp, int year);

// <OKATO region>_2тпо_<short name>_<year>_год_<dd-mm-yyyy>_<hh-nn-ss>.xml; only the short name is
// shortened when the name would be too long.
QString reportFileName(const QString &okato, const QString &shortName, int year, const QDateTime &exportTime);

ReportPlace reportPlace(const FileNameInput &in);

// The text with what a file or folder name must not hold dropped: \ / : * ? " < > |, control
// characters, unpaired surrogates, and dots and blanks at either end.
QString safeNamePart(const QString &text);

} // namespace report
