/*
 * Reads an INI file into lines that keep their raw bytes and line ends, so writing it back
 * reproduces the input byte for byte except for lines set since. Lookups decode each line as text
 * and find sections and keys case-insensitively. setValue edits or inserts single lines in the
 * encoding and line-end style the file was read with. bytes(), text() and save() all rebuild the
 * output from the stored lines, with the byte order mark put back when the input had one.
 */
#include "IniFile.h"

#include "Cp1251.h"
#include "WholeWrite.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// The UTF-8 byte order mark.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// A bracketed line, blanks around it allowed. The name is trimmed, so "[ Main ]" is Main, and "[]"
// gives an empty name.
bool isSectionLine(const QString &line, QString *name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    if (name) *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Comment lines (';' or '#') and lines without '=' or starting with it are no keys. Both key and
// value are trimmed.
bool keyOf(const QString &line, QString *key, QString *value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    *key = t.left(eq).trimmed();
    if (value) *value = t.mid(eq + 1).trimmed();
    return true;
}

// Stateless, so an incomplete sequence at the end counts as an error too.
bool validUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    return !decoder.hasError();
}
} // namespace

IniFile IniFile::fromText(const QString &text) {
    return fromBytes(text.toUtf8(), Encoding::Utf8);
}

// A BOM decides UTF-8 only when the encoding is Auto; an explicit Cp1251 stays Cp1251, with the
// BOM still stripped and remembered. Without a BOM, Auto picks UTF-8 if the bytes decode cleanly.
// Lines split at CR LF, lone CR or lone LF: "a\r\nb" gives "a" with end "\r\n" and "b" with an
// empty end. Empty input gives no lines.
IniFile IniFile::fromBytes(const QByteArray &input, Encoding encoding) {
    IniFile ini;
    QByteArray bytes = input;
    if (bytes.startsWith(kBom)) {
        ini.m_bom = true;
        bytes.remove(0, kBom.size());
        if (encoding == Encoding::Auto) encoding = Encoding::Utf8;
    }
    if (encoding == Encoding::Auto) encoding = validUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1251;
    ini.m_encoding = encoding;
    bool endSeen = false;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        qsizetype i = start;
        while (i < size && bytes[i] != '\n' && bytes[i] != '\r')
            ++i;
        Line line;
        line.raw = bytes.mid(start, i - start);
        if (i < size) {
            const qsizetype endLength = bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n' ? 2 : 1;
            line.end = bytes.mid(i, endLength);
            i += endLength;
            // The first line end met becomes the end used for every line added later.
            if (!endSeen) {
                ini.m_newLineEnd = line.end;
                endSeen = true;
            }
        }
        line.text = encoding == Encoding::Cp1251 ? fromCp1251(line.raw) : QString::fromUtf8(line.raw);
        ini.m_lines.append(line);
        start = i;
    }
    return ini;
}

// A file that cannot be opened gives a default IniFile, just as an empty one would.
IniFile IniFile::load(const QString &path, Encoding encoding) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fromBytes(file.readAll(), encoding);
}

QByteArray IniFile::encode(const QString &text) const {
    return m_encoding == Encoding::Cp1251 ? toCp1251(text) : text.toUtf8();
}

IniFile::Line IniFile::makeLine(const QString &text) const {
    return {text, encode(text), m_newLineEnd};
}

// Only the first section of that name is found. `end` is the next header's index, or the line
// count.
qsizetype IniFile::findSection(const QString &section, qsizetype *end) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionLine(m_lines[i].text, &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 1;
            while (j < m_lines.size() && !isSectionLine(m_lines[j].text, nullptr))
                ++j;
            *end = j;
            return i;
        }
    }
    return -1;
}

// Within the first matching section, the first matching key wins. A missing section or key gives
// `fallback`.
QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const {
    qsizetype end = 0;
    const qsizetype header = findSection(section, &end);
    if (header < 0) return fallback;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k, v;
        if (keyOf(m_lines[i].text, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) return v;
    }
    return fallback;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Line &line : m_lines) {
        QString name;
        if (isSectionLine(line.text, &name)) names << name;
    }
    return names;
}

// Writes key=value untrimmed, as given.
void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    const QString text = key + QLatin1Char('=') + value;
    qsizetype end = 0;
    const qsizetype header = findSection(section, &end);
    // A line inserted after the last one needs that one to end first.
    auto endPrevious = [this](qsizetype at) {
        if (at > 0 && m_lines[at - 1].end.isEmpty()) m_lines[at - 1].end = m_newLineEnd;
    };
    if (header < 0) {
        // A new section is set off by a blank line unless the file is empty or already ends in a
        // blank line.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty()) {
            endPrevious(m_lines.size());
            m_lines << makeLine(QString());
        }
        endPrevious(m_lines.size());
        m_lines << makeLine(QLatin1Char('[') + section + QLatin1Char(']')) << makeLine(text);
        return;
    }
    // A new key goes after the section's last key line, so trailing blank or comment lines stay
    // below it. In a section with no keys it goes at the section's end.
    qsizetype insertAt = end;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k, v;
        if (keyOf(m_lines[i].text, &k, &v)) {
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                // The same value stays as it was written, blanks and all.
                if (v != value.trimmed()) {
                    m_lines[i].text = text;
                    m_lines[i].raw = encode(text);
                }
                return;
            }
            insertAt = i + 1;
        }
    }
    endPrevious(insertAt);
    m_lines.insert(insertAt, makeLine(text));
}

// Raw bytes plus stored ends: unchanged lines come out exactly as read.
QByteArray IniFile::bytes() const {
    QByteArray out;
    if (m_bom) out += kBom;
    for (const Line &line : m_lines)
        out += line.raw + line.end;
    return out;
}

// The BOM is dropped before decoding so that it does not appear as a character in the text.
QString IniFile::text() const {
    QByteArray body = bytes();
    if (m_bom) body.remove(0, kBom.size());
    return m_encoding == Encoding::Cp1251 ? fromCp1251(body) : QString::fromUtf8(body);
}

// QSaveFile replaces the file only on commit. An empty string from writeAll is taken as success; a
// failed write leaves the old file in place.
bool IniFile::save(const QString &path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return writeAll(file, bytes()).isEmpty() && file.commit();
}
