#include "RegisterLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> testWait{-1};

bool byWindow(RegisterLock::Work work) {
    return work == RegisterLock::Work::OpeningDatabases || work == RegisterLock::Work::WindowBackup ||
           work == RegisterLock::Work::WindowRestore;
}

// The holder's note: the work's number, so that any version of the program reads it.
QByteArray note(RegisterLock::Work work) {
    return QByteArray::number(int(work)) + '\n';
}

QString described(int work) {
    using Work = RegisterLock::Work;
    switch (Work(work)) {
    case Work::OpeningDatabases:
        return QStringLiteral("Программа Valdor 2-ТП (отходы) сейчас открывает рабочую базу данных.");
    case Work::WindowBackup:
        return QStringLiteral(
            "Программа Valdor 2-ТП (отходы) сейчас создает резервную копию рабочей базы данных.");
    case Work::WindowRestore:
        return QStringLiteral(
            "Программа Valdor 2-ТП (отходы) сейчас восстанавливает рабочую базу данных из резервной копии.");
    case Work::Reading:
        return QStringLiteral("Рабочей базой данных сейчас занята другая команда Valdor 2-ТП (отходы).");
    case Work::Import:
        return QStringLiteral("Другая программа сейчас загружает отчеты в рабочую базу данных.");
    case Work::Backup:
        return QStringLiteral("Другая программа сейчас создает резервную копию рабочей базы данных.");
    case Work::Restore:
        return QStringLiteral(
            "Другая программа сейчас восстанавливает рабочую базу данных из резервной копии.");
    }
    return QStringLiteral("Рабочей базой данных сейчас занята другая программа.");
}

#ifdef Q_OS_UNIX
// The holder's work as its note says, -1 when the note is not (yet) written.
int holderWork(int fd) {
    char buffer[16] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return -1;
    bool ok = false;
    const int work = QByteArray(buffer, int(n)).trimmed().toInt(&ok);
    return ok ? work : -1;
}
#endif

} // namespace

RegisterLock::RegisterLock(const QString &dataPath, Work work, const std::atomic<bool> *cancel) {
#ifdef Q_OS_UNIX
    // The lock file gets the working database's permissions: whoever may change it may lock it.
    struct stat data {};
    const mode_t mode = ::stat(QFile::encodeName(dataPath).constData(), &data) == 0
                            ? mode_t(data.st_mode & 0666)
                            : mode_t(0644);
    m_fd = ::open(QFile::encodeName(lockPath(dataPath)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (m_fd < 0) {
        // A folder where no file can be made is shared with no other program's work.
        m_held = true;
        return;
    }
    QElapsedTimer waited;
    waited.start();
    int holder = -1;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) { // a file system without locks
            m_held = true;
            return;
        }
        holder = holderWork(m_fd);
        const bool windowHolds = holder >= 0 && byWindow(Work(holder));
        if ((windowHolds && !byWindow(work)) || waited.elapsed() >= waitMs(work) || (cancel && *cancel))
            break;
        QThread::msleep(20);
    }
    if (!m_held) {
        m_refusal = described(holder) + QStringLiteral(" Повторите действие позже; ничего не изменено.");
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    const QByteArray text = note(work);
    if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, text.constData(), size_t(text.size()), 0) < 0) {
        // Without the note a waiting program only says less about what runs.
    }
#else
    Q_UNUSED(dataPath);
    Q_UNUSED(work);
    Q_UNUSED(cancel);
    m_held = true;
#endif
}

RegisterLock::~RegisterLock() {
#ifdef Q_OS_UNIX
    if (m_fd >= 0) ::close(m_fd); // gives the lock back
#endif
}

QString RegisterLock::lockPath(const QString &dataPath) {
    return dataPath + QStringLiteral(".lock");
}

int RegisterLock::waitMs(Work work) {
    if (testWait >= 0) return testWait;
    return byWindow(work) ? 10000 : 60000;
}

void RegisterLock::setWaitMs(int ms) {
    testWait = ms;
}
