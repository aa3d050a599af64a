#pragma once

#include <QString>
#include <QtGlobal>

// The transaction chosen with a key of the number box. The values are the codes
// the punch procedures store and compare ("1" for TIME IN, "3" for TIME OUT).
enum class TransactionKind : qint16 { None = 0, TimeIn = 1, TimeOut = 3, Verify = 5 };

// The code as the database stores it: "1", "3" (and "5", "0", which are never saved).
inline QString transactionCode(TransactionKind kind)
{
    return QString::number(qint16(kind));
}
