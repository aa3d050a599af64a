/*
 * Keeps a thread that checkpoints one SQLite file until its owner goes or the file is replaced.
 * The constructor hands the thread its own copies of path, identity and interval, so the two share
 * only the stop request. Each round waits, checks the file's identity, opens the connection if
 * needed and then checkpoints. Errors are logged and the next round tries again.
 */
#include "database/embedded/EmbeddedCheckpointer.h"

#include <QAtomicInt>
#include <QDebug>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QString nextConnectionName()
{
    // Qt's connection names are shared by the whole process, and adding a name again replaces the
    // earlier connection.
    static QAtomicInt counter;
    return QStringLiteral("dtr-embedded-checkpoint-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Checkpoints until stopped. The connection is opened and used on this thread alone.
void checkpointUntilStopped(const std::stop_token &stop, const QString &path, const EmbeddedFileIdentity &file,
                            std::chrono::milliseconds interval)
{
    // Guards no data; the wait needs a lock, and only condition_variable_any can wait on a stop
    // token.
    std::mutex mutex;
    std::condition_variable_any wake;
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: a file deleted meanwhile is not created anew (empty, with the umask's mode).
        QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        uri.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=1000"));
        QString lastError;
        std::unique_lock lock(mutex);
        for (;;) {
            (void)wake.wait_for(lock, stop, interval, [] { return false; });
            // The wait's predicate is always false, so it ends only on the interval or on a stop
            // request, which cuts it short.
            if (stop.stop_requested())
                break;
            if (!EmbeddedFileIdentity::of(path).sameFileAs(file))
                break;
            QString error;
            if (!db.isOpen() && !db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery checkpoint(db);
                if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                    error = checkpoint.lastError().text();
            }
            // Said once, not every interval, and again once it changes.
            if (!error.isEmpty() && error != lastError)
                qWarning().noquote() << QStringLiteral("Checkpoint of %1 failed: %2").arg(path, error);
            // A success clears this, so the same error is logged again if it returns later.
            lastError = error;
        }
        db.close();
    }
    // Qt requires every QSqlDatabase and QSqlQuery on the connection to be gone first, hence the
    // inner block.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

struct EmbeddedCheckpointer::Worker
{
    std::jthread thread;
};

EmbeddedCheckpointer::EmbeddedCheckpointer(const QString &path, const EmbeddedFileIdentity &file, int intervalMs)
    : m_worker(std::make_unique<Worker>())
{
    m_worker->thread = std::jthread(checkpointUntilStopped, path, file, std::chrono::milliseconds(intervalMs));
}

EmbeddedCheckpointer::~EmbeddedCheckpointer() = default; // the jthread asks its thread to stop and joins it
