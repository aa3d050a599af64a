/*
 * Carries out the first step of a PostgreSQL sign-on by hand and judges the server's answer.
 * serverAsksSafely sends the startup message, reads one reply with readExactly (a five-byte
 * header, then the body) and closes the connection before it looks at the reply. An error reply
 * gives the server's own message, an authentication request is accepted or refused by its method.
 */
#include "database/server/PostgreSqlPasswordCheck.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QtEndian>

namespace PostgreSqlPasswordCheck {

namespace {

// Version 3.0, with the major number in the upper 16 bits: 3 * 65536 = 196608.
constexpr quint32 kProtocol3 = 196608;
constexpr quint32 kAuthOk = 0;
constexpr quint32 kAuthCleartext = 3;
constexpr quint32 kAuthMd5 = 5;
constexpr quint32 kAuthSasl = 10;
constexpr int kMessageLimit = 8192;

QByteArray startupMessage(const QString &user, const QString &database)
{
    QByteArray body;
    body.resize(4);
    qToBigEndian<quint32>(kProtocol3, body.data());
    body += "user";
    body += '\0';
    body += user.toUtf8();
    body += '\0';
    body += "database";
    body += '\0';
    body += database.toUtf8();
    body += '\0';
    body += '\0';
    QByteArray length(4, '\0');
    // The length counts its own four bytes: user "a" and database "b" make a body of 23 bytes, so
    // 27 is sent.
    qToBigEndian<quint32>(quint32(body.size() + 4), length.data());
    return length + body;
}

bool readExactly(QTcpSocket &socket, qsizetype size, QByteArray *out, const QDeadlineTimer &deadline)
{
    out->clear();
    while (out->size() < size) {
        // Each wait gets only what is left of the shared deadline, so a server that answers byte
        // by byte cannot stretch it. The floor of 1 ms keeps a negative value, which Qt takes as
        // no timeout, from getting through.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        out->append(socket.read(size - out->size()));
    }
    return true;
}

// The 'M' field of an ErrorResponse.
QString serverMessage(const QByteArray &fields)
{
    // Fields are one code letter and a text, each ended by a zero byte: "SERROR", "C28000", "Mno
    // entry" gives "no entry".
    for (const QByteArray &field : fields.split('\0')) {
        if (field.startsWith('M'))
            return QString::fromUtf8(field.mid(1));
    }
    return QStringLiteral("an error without a message");
}

} // namespace

DbStatus serverAsksSafely(const QString &host, int port, const QString &user, const QString &database, int timeoutMs,
                          bool *unreachable)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    const bool connected = socket.waitForConnected(timeoutMs);
    // Covers the connection alone: a server that accepts it and then stays silent fails with false
    // here, and the caller does not skip it as down.
    if (unreachable)
        *unreachable = !connected;
    if (!connected)
        return DbStatus::failure(QStringLiteral("Cannot reach the database server %1:%2: %3")
                                     .arg(host)
                                     .arg(port)
                                     .arg(socket.errorString()));
    socket.write(startupMessage(user, database));
    socket.flush();
    QByteArray header;
    QByteArray body;
    if (!readExactly(socket, 5, &header, deadline))
        return DbStatus::failure(QStringLiteral("The database server %1 did not answer the sign-on.").arg(host));
    const char type = header.at(0);
    const quint32 length = qFromBigEndian<quint32>(header.constData() + 1);
    // The length includes itself, so the body is four bytes shorter and a value below 4 is
    // impossible. The upper limit keeps an answer in some other protocol from being taken as a
    // huge size to read.
    if (length < 4 || length > kMessageLimit || !readExactly(socket, qsizetype(length) - 4, &body, deadline))
        return DbStatus::failure(QStringLiteral("The database server %1 answered the sign-on with something that is not "
                                                "PostgreSQL.")
                                     .arg(host));
    socket.abort(); // nothing more is said on this connection, least of all the password
    if (type == 'E')
        return DbStatus::failure(serverMessage(body));
    if (type != 'R' || body.size() < 4)
        return DbStatus::failure(QStringLiteral("The database server %1 answered the sign-on with something that is not "
                                                "PostgreSQL.")
                                     .arg(host));
    const quint32 method = qFromBigEndian<quint32>(body.constData());
    if (method == kAuthOk)
        return DbStatus::success();
    // After the method number comes a list of mechanism names, each ended by a zero byte. The
    // match is on the whole name, so "SCRAM-SHA-256-PLUS" alone does not count.
    if (method == kAuthSasl && body.mid(4).split('\0').contains(QByteArrayLiteral("SCRAM-SHA-256")))
        return DbStatus::success();
    const QString asked = method == kAuthCleartext ? QStringLiteral("a cleartext password")
                          : method == kAuthMd5     ? QStringLiteral("an MD5 password")
                                                   : QStringLiteral("authentication method %1").arg(method);
    return DbStatus::failure(QStringLiteral("The database server %1 asked for %2; the password is sent only by SCRAM "
                                            "(scram-sha-256 in pg_hba.conf), so it was not sent.")
                                 .arg(host, asked));
}

} // namespace PostgreSqlPasswordCheck
