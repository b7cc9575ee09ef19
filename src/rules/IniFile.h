#pragma once
// A plain Windows-style INI file: "[Section]" lines and "Key=Value" lines. Reading keeps every
// line as it was so that writing one key changes only that key's line (QSettings would
// rewrite escapes and reorder the file, which peers that read it do not expect).
// Section and key names are compared without regard to case, as Windows does.
#include <QByteArray>
#include <QString>
#include <QStringList>

class IniFile {
public:
    enum class Encoding { Utf8, Cp1251 };

    static IniFile fromText(const QString &text);
    // A missing or unreadable file gives an empty IniFile.
    static IniFile load(const QString &path, Encoding encoding = Encoding::Utf8);

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // The section names in file order.
    QStringList sections() const;
    void setValue(const QString &section, const QString &key, const QString &value);
    QString text() const;
    bool save(const QString &path, Encoding encoding = Encoding::Utf8) const;

private:
    QStringList m_lines;
    // Index of the section header line, or -1; returns the range [begin, end) of its body.
    qsizetype findSection(const QString &section, qsizetype *end) const;
};
