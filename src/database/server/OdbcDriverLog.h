#pragma once

#include <QString>

// psqlODBC writes a log file per process into /tmp (psqlodbc_<program>_<user><pid>.log, readable by
// all) whenever its driver entry in the system's odbcinst.ini has CommLog or Debug on, as Debian's
// has: the connection string's own Debug=0;CommLog=0 hold only while a connection is open, and the
// driver falls back to the global setting for its last line as the connection closes. The only
// per-process way out is a driver list of our own: the system's, with every driver's logging off and
// its log folder inside the program's own folder.
namespace OdbcDriverLog {

// The folder for the driver list and any driver log: $STATE_DIRECTORY's first entry (the service's
// StateDirectory), else the user's data folder's "dtr", with "/odbc" added.
QString defaultFolder();

// Once per process, before the first ODBC connection: writes that driver list into folder (created
// owner-only) and points the driver manager at it (ODBCSYSINI). Empty on success, else why not; then
// the system's list stays in use. Later calls return the first call's outcome.
QString keepOutOfTmp(const QString &folder = defaultFolder());

// The system's driver list text with Debug=0, CommLog=0 and Logdir=logFolder in every section
// (any such keys of its own dropped).
QString withLoggingOff(const QString &systemList, const QString &logFolder);

} // namespace OdbcDriverLog
