/*
 * Builds what the desk window needs in a fixed order: settings, database session, schema check,
 * then the fingerprint reader. A failure in the first three ends open() with false and a message,
 * while a missing reader only fills m_readerError.
 */
#include "dtr-manager/ManagerConnection.h"

#include "database/DatabaseOpener.h"
#include "database/schema/SchemaCheck.h"
#include "fingerprint/devices/LibfprintReader.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "startup/SettingsLoader.h"

#include <QSysInfo>

bool ManagerConnection::open(const QStringList &arguments, QString *error)
{
    const SettingsLoadResult loaded = loadStartupSettings(arguments);
    if (!loaded.ok()) {
        *error = loaded.error;
        return false;
    }
    m_settings = loaded.settings;
    // Refers to the member copy, which remains after the loaded result is gone.
    const DatabaseSettings &database = m_settings.database;
    DatabaseOpener opener(database, QSysInfo::machineHostName());
    auto opened = opener.open(database.server, database.user, database.database, database.password);
    if (!opened.ok()) {
        *error = opened.status.description();
        return false;
    }
    // A database of a schema version this program cannot use is refused before anything is shown.
    const DbStatus schema = SchemaCheck::check(*opened.value, database.kind);
    if (!schema.ok()) {
        *error = schema.description();
        return false;
    }
    // Kept only after the schema check passed, so session() may be used only once open() has
    // returned true.
    m_session = std::move(opened.value);

    if (m_settings.reader == QLatin1String("libfprint"))
        m_backend = std::make_unique<fpsdk::LibfprintDeviceBackend>();
    else if (m_settings.reader == QLatin1String("simulated"))
        m_backend = std::make_unique<fpsdk::SimulatedDeviceBackend>(m_settings.readerSocket);
    if (!m_backend) {
        m_readerError = QStringLiteral("No fingerprint reader is set up (Reader=%1).").arg(m_settings.reader);
        // Still a success: the pages that need no reader work without one.
        return true;
    }
    fpsdk::DevicesCreateResult created = m_backend->createDevices();
    m_readers = std::move(created.devices);
    if (!m_readers)
        m_readerError = created.error;
    return true;
}
