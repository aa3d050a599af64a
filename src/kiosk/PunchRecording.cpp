#include "kiosk/PunchRecording.h"

#include "database/ControlCode.h"
#include "database/PunchDateFormat.h"
#include "database/TimeKeepingDatabase.h"
#include "database/admin/MissingRight.h"
#include "platform/LocalClock.h"
#include "logging/LogCategories.h"

#include <QDebug>

DbStatus PunchRecording::SavePunch(const QString &E, TransactionKind Transaction) const
{
    const QString code = transactionCode(Transaction);
    const QDateTime now = m_clock.now();
    const HandPunch punch{E, now.toString(PunchDateFormat::kDateTime), code, ControlCode::make(code, now), m_terminal};
    const DbStatus saved = m_database.saveHandPunch(punch);
    if (!saved.ok())
        qCCritical(lcDatabase).noquote() << "The punch was not saved:" << MissingRight::plainly(saved).description();
    return saved;
}
