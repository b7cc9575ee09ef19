#pragma once
// A plain Windows-style INI file: "[Section]" lines and "Key=Value" lines. Every line keeps its
// bytes and its line end (CR LF, LF or a lone CR) as they were read, so writing one key changes
// only that key's line: the rest of a file that peers write, in their code page, comes back byte
// for byte (QSettings would rewrite escapes and reorder the file).
// Section and key names are compared without regard to case, as Windows does.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile {
public:
    // Auto: UTF-8 when the bytes are valid UTF-8 (plain ASCII included), Windows-1251 otherwise.
    enum class Encoding { Auto, Utf8, Cp1251 };

    static IniFile fromText(const QString &text);
    static IniFile fromBytes(const QByteArray &bytes, Encoding encoding = Encoding::Auto);
    // A missing or unreadable file gives an empty IniFile (written as UTF-8).
    static IniFile load(const QString &path, Encoding encoding = Encoding::Auto);

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // The section names in file order.
    QStringList sections() const;
    // Lines written here are encoded as the file was read and end as its first line did.
    void setValue(const QString &section, const QString &key, const QString &value);
    Encoding encoding() const { return m_encoding; }
    QByteArray bytes() const;
    QString text() const;
    // Written whole or not at all, in the encoding it was read in.
    bool save(const QString &path) const;

private:
    struct Line {
        QString text;
        QByteArray raw; // the line's bytes without its end
        QByteArray end; // "\r\n", "\n", "\r", or empty for a last line without one
    };
    QList<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    QByteArray m_newLineEnd = QByteArrayLiteral("\r\n");

    QByteArray encode(const QString &text) const;
    Line makeLine(const QString &text) const;
    // Index of the section header line, or -1; returns the range [begin, end) of its body.
    qsizetype findSection(const QString &section, qsizetype *end) const;
};
