#pragma once
// The record of installed files: which version of each file the program last put in place, and
// which delivered files wait as ".new" for the next start.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace files {

// The FILES table. A row with an empty FILEPATH stands for a file in the program folder.
// The recorded version of the file (names compared without regard to letter case), or nothing
// when the file has no row.
std::optional<QString> recordedVersion(QSqlDatabase data, const QString &fileName, const QString &filePath);
// Sets the version of the file's row, or adds the row when there is none.
void recordVersion(QSqlDatabase data, const QString &fileName, const QString &filePath,
                   const QString &version);

// Puts `target` + ".new" in the place of `target`: the old file goes aside as ".old", the new one
// is renamed in, and the old one is deleted only then; when the rename fails the old file comes
// back. False when the delivered file is not in place.
bool replaceWithDelivered(const QString &target);

// Where the versions of one installation are recorded. A program with its own databases keeps
// them in FILES of its working database, as it always did. With the databases on a server every
// workstation shares FILES but has a program folder of its own, so the versions go into
// "versions.ini" in that folder: one workstation's update never makes another's old file look
// current. Files delivered as ".new" for the next start are noted in "versions.ini" either way,
// with the version they bring; it is recorded only once the file is in place.
class VersionBook {
public:
    VersionBook(QSqlDatabase data, QString programDir, bool perFolder);

    std::optional<QString> recorded(const QString &fileName, const QString &filePath) const;
    // Throws when the record cannot be written.
    void record(const QString &fileName, const QString &filePath, const QString &version);
    // Sets the version of a file in the program folder only when it already has a record.
    void refresh(const QString &fileName, const QString &version);

    // A delivered file left as its ".new" name, keyed by its place below the program folder.
    void noteDelivered(const QString &fileName, const QString &filePath, const QString &version);
    struct Delivery {
        QString fileName, filePath, version;
    };
    std::optional<Delivery> delivered(const QString &fileName, const QString &filePath) const;
    QList<Delivery> deliveries() const;
    void forgetDelivered(const QString &fileName, const QString &filePath);

private:
    QString path() const;
    QSqlDatabase m_data;
    QString m_programDir;
    bool m_perFolder;
};

} // namespace files
