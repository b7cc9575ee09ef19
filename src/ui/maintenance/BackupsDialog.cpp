/*
 * Shows the backups window: it lists the files in the backup folder with date, time and size,
 * makes a new backup on demand and restores a chosen one. A restore runs in three steps:
 * confirmation; then taking the register lock and preparing the copy on a worker thread; then,
 * back on the window's thread, closing the connections, swapping the files and reopening the
 * databases through the `reopen` callback. The lock is kept in a shared object from the worker
 * step to the swap, so the register stays locked in between. Each long operation ends with a
 * signal, so callers can follow its outcome.
 */
#include "maintenance/BackupsDialog.h"

#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "RegisterLock.h"
#include "Selection.h"
#include "maintenance/Backups.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

BackupsDialog::BackupsDialog(Env &env, Databases &databases, Selection &selection,
                             std::function<void()> reopen, QWidget *parent)
    : QDialog(parent), m_env(env), m_databases(databases), m_sel(selection), m_reopen(std::move(reopen)) {
    setObjectName(QStringLiteral("FormBackups"));
    setWindowTitle(backupsCaption());
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    auto *where = new QLabel(
        QStringLiteral("Папка: ") + QDir::toNativeSeparators(backup::folder(env.programDir)) +
        QStringLiteral("\nХранятся все копии последних 10 дней работы и последняя копия каждого из 12 "
                       "месяцев."));
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("TreeBackups"));
    m_list->setAccessibleName(backupsCaption());
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Размер")});
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    auto *restore = new QPushButton(QStringLiteral("Восстановить"));
    restore->setObjectName(QStringLiteral("b_restore"));
    auto *make = new QPushButton(QStringLiteral("Сделать копию сейчас"));
    make->setObjectName(QStringLiteral("b_makeNow"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("b_close"));
    // Enter closes the window; a restore is never one key press away.
    for (QPushButton *b : {restore, make})
        b->setAutoDefault(false);
    close->setDefault(true);
    buttons->addWidget(restore);
    buttons->addWidget(make);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(restore, &QPushButton::clicked, this, [this] { restoreSelected(); });
    connect(make, &QPushButton::clicked, this, [this] { makeNow(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The restore button follows the current item, so it stays disabled while nothing is
    // highlighted.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this, restore] { restore->setEnabled(m_list->currentItem() != nullptr); });
    refresh();
    // With an empty list no selection signal arrives, so the button's initial state is set here
    // explicitly.
    restore->setEnabled(m_list->currentItem() != nullptr);
}

void BackupsDialog::refresh() {
    // Rebuilds the whole list in the order backup::list gives and makes the first row current.
    m_list->clear();
    const QLocale locale;
    for (const backup::Entry &e : backup::list(backup::folder(m_env.programDir))) {
        auto *item = new QTreeWidgetItem(
            {shownBackupDate(e.made), shownBackupTime(e.made),
             locale.toString(double(e.size) / (1024 * 1024), 'f', 1) + QStringLiteral(" МБ")});
        // The file path and the time travel with the row as user-role data, so a restore never
        // parses the shown text.
        item->setData(0, Qt::UserRole, e.path);
        item->setData(1, Qt::UserRole, e.made);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        m_list->addTopLevelItem(item);
    }
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
}

void BackupsDialog::makeNow() {
    // The window is both the progress window's parent and the context, so closing it drops the
    // callback; the list is refreshed before the message, so a new file already shows.
    makeBackupThen(m_env, m_databases, this, this, [this](const BackupOutcome &outcome) {
        refresh();
        if (!outcome.error.isEmpty())
            m_env.message(this, outcome.error, QStringLiteral("Ошибка"), QMessageBox::Critical,
                          QMessageBox::Ok, outcome.details);
        else
            m_env.message(
                this, QStringLiteral("Резервная копия создана:\n") + QDir::toNativeSeparators(outcome.path),
                QStringLiteral("Сообщение"), QMessageBox::Information);
        emit backupEnded();
    });
}

bool BackupsDialog::restoreSelected() {
    const QTreeWidgetItem *item = m_list->currentItem();
    // With nothing highlighted, no question is asked and nothing starts.
    if (!item) return false;
    const QString source = item->data(0, Qt::UserRole).toString();
    const QDateTime made = item->data(1, Qt::UserRole).toDateTime();
    const QString dataFile = workingDatabaseFile(m_env, m_databases);
    // The name the current database is saved under in the backup folder, derived from the present
    // time.
    const QString keepAs =
        QDir(backup::folder(m_env.programDir)).filePath(backup::beforeRestoreName(m_env.clock()));
    // Cancel is the default answer, so only an explicit Ok starts the restore.
    if (m_env.question(
            this,
            QStringLiteral("Восстановить рабочую базу данных из резервной копии от %1 %2?\n\n"
                           "Все организации, отчетные годы и таблицы в рабочей базе данных %3 будут "
                           "заменены содержимым копии. Текущая база данных будет сохранена в папке "
                           "«Резервные копии» под именем %4.")
                .arg(shownBackupDate(made), shownBackupTime(made), QDir::toNativeSeparators(dataFile),
                     QFileInfo(keepAs).fileName()),
            QStringLiteral("Восстановление"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    // The lock is taken and the copy checked on a thread of their own (a large register takes a
    // while); the swap comes back here, where the connections live.
    struct Prepared {
        std::unique_ptr<RegisterLock> lock; // held from the check of the copy to the swap
        QString path, error, details;
    };
    // Filled by the worker and read by the callback after the thread ends.
    auto prepared = std::make_shared<Prepared>();
    runBackupWork(
        this, QStringLiteral("Проверка резервной копии…"), this,
        [prepared, source, dataFile] {
            // The lock is on the heap so it can pass from the worker thread to the callback; on
            // any failure it is released at once.
            prepared->lock = std::make_unique<RegisterLock>(dataFile, RegisterLock::Work::WindowRestore);
            if (!prepared->lock->held()) {
                prepared->error = prepared->lock->refusal();
                prepared->lock.reset();
                return;
            }
            try {
                // Prepares a checked copy and keeps its path for the swap; a database error leaves
                // the working file untouched.
                prepared->path = backup::prepareRestore(source, dataFile);
            } catch (const DbError &e) {
                prepared->error = e.message() + QStringLiteral("\nРабочая база данных не изменена.");
                prepared->details = e.statement();
                prepared->lock.reset();
            }
        },
        [this, prepared, made, dataFile, keepAs] {
            // A refused lock or a bad copy: the message is shown, the window stays open and the
            // databases are not touched.
            if (!prepared->error.isEmpty()) {
                m_env.message(this, prepared->error, QStringLiteral("Ошибка"), QMessageBox::Critical,
                              QMessageBox::Ok, prepared->details);
                emit restoreEnded(false);
                return;
            }
            const bool replaced = putInPlace(prepared->path, dataFile, keepAs);
            prepared->lock.reset(); // before the databases open again: that takes the lock too
            if (replaced)
                m_env.message(
                    this,
                    QStringLiteral("Рабочая база данных восстановлена из резервной копии от %1 %2.\n"
                                   "Прежняя база данных сохранена как %3.")
                        .arg(shownBackupDate(made), shownBackupTime(made), QDir::toNativeSeparators(keepAs)),
                    QStringLiteral("Сообщение"), QMessageBox::Information);
            // The dialog closes and the databases are reopened even when the swap failed, because
            // putInPlace has already closed the connections.
            accept();
            if (m_reopen) m_reopen();
            emit restoreEnded(replaced);
        });
    return true;
}

bool BackupsDialog::putInPlace(const QString &prepared, const QString &dataFile, const QString &keepAs) {
    bool replaced = true;
    // The selected organization is dropped and the connections closed before the files are
    // swapped; the restore callback reopens the databases afterwards in either outcome.
    m_sel.forgetOrg();
    m_databases.closeConnections();
    try {
        backup::putInPlace(prepared, dataFile, keepAs);
    } catch (const DbError &e) {
        replaced = false;
        // After a failed swap the prepared copy is deleted, leaving the working database and the
        // backups as they were.
        QFile::remove(prepared);
        m_env.message(this, e.message() + QStringLiteral("\nРабочая база данных не изменена."),
                      QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, e.statement());
    }
    return replaced;
}
