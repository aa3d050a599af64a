/*
 * Holds an exclusive flock on a file beside the journal for as long as its descriptor stays open.
 * acquire() stores the descriptor in m_fd only once it is locked, so a non-negative m_fd means the
 * lock is held and a repeated call succeeds at once. The process id in the file serves only the
 * message shown to a refused process.
 */
#include "kiosk/offline/JournalLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

JournalLock::~JournalLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock
}

Status JournalLock::acquire(const QString &journalPath)
{
    if (m_fd >= 0)
        return Status::success();
    const QString path = journalPath + QStringLiteral(".lock");
    const QByteArray name = path.toLocal8Bit();
    // Opened without truncating, which would wipe the holder's id before the lock is decided.
    // O_CLOEXEC keeps a started program from inheriting the descriptor and with it the lock.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Status::failure(QStringLiteral("The punch journal's lock %1 cannot be opened: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because pread() and close() may change errno.
        const int error = errno;
        char holder[32] = {};
        const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Status::failure(QStringLiteral("The punch journal %1 is in use by another kiosk process (%2): "
                                                  "one process owns a journal.")
                                       .arg(journalPath, n > 0 ? QStringLiteral("process %1").arg(QString::fromLatin1(holder).trimmed())
                                                               : QStringLiteral("process unknown")));
        return Status::failure(QStringLiteral("The punch journal's lock %1 cannot be taken: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    // The holder's process id, for the message of a second process.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied before writing: 123 written over 45678 would otherwise leave a stray 8 on a second
    // line.
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    Q_UNUSED(noted) // the lock holds without the note
    m_fd = fd;
    return Status::success();
}
