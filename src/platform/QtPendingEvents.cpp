/*
 * Processes the calling thread's pending Qt events, user input included, without waiting for new
 * ones.
 */
#include "platform/QtPendingEvents.h"

#include <QCoreApplication>

void QtPendingEvents::run()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
