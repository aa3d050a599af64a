#pragma once

#include "database/DbSession.h"
#include "fingerprint/devices/DeviceBackend.h"
#include "startup/StartupSettings.h"

#include <QStringList>
#include <memory>

// What the desk window works on, set up with the kiosk's own settings and rules: the settings
// file and command line (SettingsLoader), the password from an owner-only file or the systemd
// credential, the embedded file or a server (DatabaseOpener), and the fingerprint reader.
class ManagerConnection
{
public:
    // Reads the settings (arguments with the program name first) and opens the database. Fails
    // (false, with a message naming the file, setting or database at fault) when either cannot be.
    bool open(const QStringList &arguments, QString *error);

    DbSession &session() { return *m_session; }
    const StartupSettings &settings() const { return m_settings; }

    // The attached readers of the configured backend; null when Reader is "none" or the backend
    // cannot be used, with the reason in readerError().
    fpsdk::ReaderDevices *readers() const { return m_readers.get(); }
    const QString &readerError() const { return m_readerError; }

private:
    StartupSettings m_settings;
    std::unique_ptr<DbSession> m_session;
    std::unique_ptr<fpsdk::DeviceBackend> m_backend;
    std::unique_ptr<fpsdk::ReaderDevices> m_readers;
    QString m_readerError;
};
