#pragma once
// The ribbon's own look, shared by its tab strip, groups and buttons; not part of the API.
#include <QColor>
#include <QString>

namespace ribbonlook {

// One light palette regardless of the desktop theme: the ribbon is drawn by hand and
// must stay readable next to its own colours.
inline const QColor StripColor(0xf3, 0xf4, 0xf6);
inline const QColor BodyColor(0xff, 0xff, 0xff);
inline const QColor BorderColor(0xd5, 0xd9, 0xde);
inline const QColor TextColor(0x1f, 0x23, 0x28);
inline const QColor SubtleTextColor(0x6b, 0x72, 0x80);
inline const QColor HoverColor(0xe4, 0xe7, 0xeb);
inline const QColor AccentColor(0x1b, 0x7f, 0x5e);
inline const QColor AccentHoverColor(0x22, 0x94, 0x6f);
inline const QColor AccentPressedColor(0x14, 0x63, 0x49);

inline constexpr int ButtonIconSize = 32;
inline constexpr int ButtonMinWidth = 64;
inline constexpr int DropDownArrowHeight = 8;

inline const char *const RibbonStyleSheet = R"(
RibbonGroup QToolButton {
    border: 1px solid transparent;
    border-radius: 4px;
    padding: 0px 2px;
    color: #1f2328;
}
RibbonGroup QToolButton:hover { background: #e3f1ec; border-color: #bfe0d3; }
RibbonGroup QToolButton:pressed, RibbonGroup QToolButton:checked { background: #cbe7dc; border-color: #93cdb6; }
RibbonGroup QToolButton:focus { border-color: #1b7f5e; }
RibbonGroup QToolButton:disabled { color: #9aa0a6; }
QLabel#ribbonGroupTitle { color: #6b7280; }
)";

inline QString oneLine(const QString &caption) {
    QString s = caption;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// A long one-line caption is shown on two lines, broken at the blank nearest its middle, so
// that large buttons stay narrow; captions that carry their own line break keep it.
inline QString wrapCaption(const QString &caption) {
    if (caption.contains(QLatin1Char('\n')) || caption.size() <= 12) return caption;
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best <= 0) return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

// Makes assistive tools see the ribbon's groups, pages and buttons by their roles; once.
void installAccessibility();

} // namespace ribbonlook
