#include "WholeWrite.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString writeAll(QFileDevice &file, const QByteArray &bytes) {
    // Whatever Qt still buffers goes first, so the bytes below follow it.
    if (!file.flush()) return file.errorString();
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    if (fd >= 0) {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            done += n;
        }
        // Qt's idea of the position follows the bytes written past it.
        if (!file.seek(file.pos() + done)) return file.errorString();
        return {};
    }
#endif
    if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
    return {};
}
