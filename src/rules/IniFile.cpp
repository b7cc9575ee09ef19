#include "IniFile.h"

#include "Cp1251.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool isSectionLine(const QString &line, QString *name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    if (name) *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool keyOf(const QString &line, QString *key, QString *value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    *key = t.left(eq).trimmed();
    if (value) *value = t.mid(eq + 1).trimmed();
    return true;
}
} // namespace

IniFile IniFile::fromText(const QString &text) {
    IniFile ini;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.m_lines = normalized.split(QLatin1Char('\n'));
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty()) ini.m_lines.removeLast();
    return ini;
}

IniFile IniFile::load(const QString &path, Encoding encoding) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return fromText(encoding == Encoding::Cp1251 ? fromCp1251(bytes) : QString::fromUtf8(bytes));
}

qsizetype IniFile::findSection(const QString &section, qsizetype *end) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 1;
            while (j < m_lines.size() && !isSectionLine(m_lines[j], nullptr))
                ++j;
            *end = j;
            return i;
        }
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const {
    qsizetype end = 0;
    const qsizetype header = findSection(section, &end);
    if (header < 0) return fallback;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k, v;
        if (keyOf(m_lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) return v;
    }
    return fallback;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const QString &line : m_lines) {
        QString name;
        if (isSectionLine(line, &name)) names << name;
    }
    return names;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    const QString line = key + QLatin1Char('=') + value;
    qsizetype end = 0;
    const qsizetype header = findSection(section, &end);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    qsizetype insertAt = end;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k;
        if (keyOf(m_lines[i], &k, nullptr)) {
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                m_lines[i] = line;
                return;
            }
            insertAt = i + 1;
        }
    }
    m_lines.insert(insertAt, line);
}

QString IniFile::text() const {
    return m_lines.isEmpty() ? QString() : m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool IniFile::save(const QString &path, Encoding encoding) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString t = text();
    file.write(encoding == Encoding::Cp1251 ? toCp1251(t) : t.toUtf8());
    return file.commit();
}
