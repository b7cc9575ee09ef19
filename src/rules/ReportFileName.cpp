#include "ReportFileName.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace report {

namespace {

// Windows refuses these nine in any name, and "/" and "\" would make a path.
bool refused(char16_t c) {
    switch (c) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        // C0 and C1 controls: Windows refuses the first, and neither belongs in a name shown to anyone.
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }
}

bool trimmedAtEnds(QChar c) {
    return c == u'.' || c.isSpace();
}

// The longest start of the text, cut between graphemes, that takes at most maxBytes of UTF-8; a
// letter and its accent stay together.
QString cutToBytes(const QString &text, qsizetype maxBytes) {
    if (text.toUtf8().size() <= maxBytes) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (QStringView(text).left(next).toUtf8().size() > maxBytes) break;
        cut = next;
    }
    return text.left(cut);
}

// The text made safe and cut to maxBytes; the cut may leave a blank or dot at the new end.
QString safeCut(const QString &text, qsizetype maxBytes) {
    return safeNamePart(cutToBytes(safeNamePart(text), maxBytes));
}

// The first `count` characters, a pair of surrogates counting as one.
QString firstCharacters(const QString &text, int count) {
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()
                   ? 2
                   : 1;
    return text.left(end);
}

QString innKppFolderName(const QString &inn, const QString &kpp) {
    // Real INN and KPP are a dozen digits; the halves only keep long stored junk within the limit.
    const qsizetype half = (kMaxNameBytes - 1) / 2;
    const QString innPart = inn.isEmpty() ? QStringLiteral("Без ИНН") : safeCut(inn, half);
    const QString kppPart = kpp.isEmpty() ? QStringLiteral("Без КПП") : safeCut(kpp, half);
    // The hyphen keeps the name from ever being empty, "." or "..".
    return innPart + u'-' + kppPart;
}

} // namespace

QString safeNamePart(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
            continue;
        }
        // An unpaired surrogate has no UTF-8 form; the file system would get a replacement mark.
        if (c.isSurrogate() || refused(c.unicode())) continue;
        kept += c;
    }
    qsizetype from = 0, to = kept.size();
    while (from < to && trimmedAtEnds(kept.at(from)))
        ++from;
    while (to > from && trimmedAtEnds(kept.at(to - 1)))
        --to;
    return kept.mid(from, to - from);
}

QString reportsRoot(const QString &programDir) {
    QString root = QDir::cleanPath(programDir);
    // An empty folder would otherwise make the root of the file system.
    if (root.isEmpty()) root = u'.';
    if (!root.endsWith(u'/')) root += u'/';
    return root + QStringLiteral("Отчеты");
}

QString reportFolder(const QString &programDir, const QString &inn, const QString &kpp, int year) {
    return reportsRoot(programDir) + u'/' + innKppFolderName(inn, kpp) + u'/' + QString::number(year);
}

QString reportFileName(const QString &okato, const QString &shortName, int year,
                       const QDateTime &exportTime) {
    const QString region = firstCharacters(safeNamePart(okato), 2);
    const QDate date = exportTime.date();
    const QTime time = exportTime.time();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString head = region + QStringLiteral("_2тпо_");
    const QString tail =
        u'_' + QString::number(year) + QStringLiteral("_год_") + two(date.day()) + u'-' + two(date.month()) +
        u'-' + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + u'_' + two(time.hour()) +
        u'-' + two(time.minute()) + u'-' + two(time.second()) + QStringLiteral(".xml");
    const qsizetype room = kMaxNameBytes - head.toUtf8().size() - tail.toUtf8().size();
    return head + safeCut(shortName, room) + tail;
}

ReportPlace reportPlace(const FileNameInput &in) {
    return {reportFolder(in.programDir, in.inn, in.kpp, in.year),
            reportFileName(in.okato, in.shortName, in.year, in.exportTime)};
}

} // namespace report
