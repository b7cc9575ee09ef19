/*
 * Builds the error window shown when no program on the machine opens PDF files: an explanation, a
 * download link opened through the environment's shell, and an Ok button that accepts the dialog.
 * The width is fixed at 460 pixels, and the long text wraps within it.
 */
#include "maintenance/GetReaderDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GetReaderDialog::GetReaderDialog(Env &env, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormGetReader"));
    setWindowTitle(QStringLiteral("Ошибка"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    auto *text = new QLabel(QStringLiteral("Не удалось найти приложение, ассоциированное с расширением "
                                           "файлов pdf. Установите программное обеспечение "
                                           "для просмотров файлов указанного типа, например Adobe Reader."));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(
        new QLabel(QStringLiteral("Получить программу Adobe Reader можно по следующей ссылке:")));
    // Both the link's target and its shown text are kReaderUrl.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(kReaderUrl)));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // `env` is captured by reference, so it must outlive the window.
    connect(link, &QLabel::linkActivated, this, [&env](const QString &url) { env.shell->open(url); });
    layout->addWidget(link);
    auto *ok = new QPushButton(QStringLiteral("Ок"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    setFixedWidth(460);
}
