#pragma once
// The FILES table: which version of each installed file the program last put in place. A row
// with an empty FILEPATH stands for a file in the program folder.
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace files {

// The recorded version of the file (names compared without regard to letter case), or nothing
// when the file has no row.
std::optional<QString> recordedVersion(QSqlDatabase data, const QString &fileName, const QString &filePath);
// Sets the version of the file's row, or adds the row when there is none.
void recordVersion(QSqlDatabase data, const QString &fileName, const QString &filePath,
                   const QString &version);

} // namespace files
