/*
 * Builds the frameless about window: a painted banner across the top, then the product title, a
 * description line, the program and reference versions passed in by the caller, and a support
 * link, with one Ok button at the bottom right. The banner is drawn in code, and the window's
 * width is fixed to the banner's so the picture spans it from edge to edge. A clicked link is
 * handed to the environment's shell to open.
 */
#include "maintenance/AboutDialog.h"

#include "common/WebAddresses.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Paints a 440 by 90 pixmap with a diagonal two-colour gradient and the program name in bold white
// 22-point type, centred vertically and inset 24 pixels from the left edge.
QPixmap banner() {
    QPixmap pixmap(440, 90);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 440, 90);
    g.setColorAt(0, QColor(0x1b, 0x7a, 0x4b));
    g.setColorAt(1, QColor(0x0f, 0x76, 0x8c));
    p.fillRect(pixmap.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Valdor"));
    return pixmap;
}
} // namespace

AboutDialog::AboutDialog(Env &env, const QString &productVersion, const QString &referenceVersion,
                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setAccessibleName(QStringLiteral("О программе"));
    setStyleSheet(QStringLiteral("AboutDialog { background: white; border: 1px solid #9ca3af; }"));
    auto *layout = new QVBoxLayout(this);
    // No side or top margins, so the banner touches the window's edges; the 16 pixels at the
    // bottom keep the button off the border.
    layout->setContentsMargins(0, 0, 0, 16);
    auto *picture = new QLabel;
    picture->setPixmap(banner());
    layout->addWidget(picture);
    auto *body = new QVBoxLayout;
    // The 24-pixel side margins line the text up with the name inset in the banner.
    body->setContentsMargins(24, 8, 24, 0);
    body->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Valdor 2-ТП (отходы)"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt;"));
    body->addWidget(title);
    auto *line = new QLabel(
        QStringLiteral("Формирование государственной статистической отчетности по форме № 2-ТП (отходы)."));
    line->setWordWrap(true);
    body->addWidget(line);
    auto *program = new QLabel(QStringLiteral("Версия программы:") + QLatin1Char(' ') + productVersion);
    program->setObjectName(QStringLiteral("labelProductVersion"));
    body->addWidget(program);
    auto *base = new QLabel(QStringLiteral("Версия базы:") + QLatin1Char(' ') + referenceVersion);
    base->setObjectName(QStringLiteral("labelBaseVersion"));
    body->addWidget(base);
    auto *support = new QLabel(QStringLiteral("Сайт технической поддержки: <a href=\"%1\">%1</a>")
                                   .arg(QLatin1String(web::kSupportUrl)));
    support->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // `env` is captured by reference, so it must outlive the dialog.
    connect(support, &QLabel::linkActivated, this, [&env](const QString &url) { env.shell->open(url); });
    body->addWidget(support);
    layout->addLayout(body);
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->setContentsMargins(24, 8, 24, 0);
    layout->addLayout(row);
    // Equal to the banner's width, so the picture fills the window exactly.
    setFixedWidth(440);
}
