#pragma once

#include "database/ConnectionRule.h"
#include "database/DbStatus.h"
#include "startup/StartupSettings.h"

#include <functional>
#include <memory>

class ConnectionOpener;
class MessageBoxes;
class LoginComponent;

// Start-up: settings, the one shared connection, the terminal check, then the
// main form. Holds the process-wide values that live for the whole run.
class modConnection
{
public:
    using LoginComponentFactory = std::function<std::unique_ptr<LoginComponent>()>;

    modConnection(StartupSettings settings, ConnectionOpener &opener, MessageBoxes &boxes,
                  LoginComponentFactory loginFactory = {});

    // The entry point. showMainForm creates and shows the main form. Returns
    // true when it was shown; false after the one failure box.
    bool Main(const std::function<void()> &showMainForm);

    // Opens DbConnection and sets IsConnected; reports nothing itself.
    void ConnectDatabase(const QString &server, const QString &user, const QString &database,
                         const QString &password);

    // True when the database knows this computer as a terminal; sets TerminalSaveAs.
    // A database error (procedure missing, NULL SaveAs) comes back as the failure.
    DbResult<bool> IsComputerAllowed();

    // The rule that every database access uses to pick its connection.
    ConnectionRule connectionRule() const { return ConnectionRule(m_connection); }

    const QString &ConnectionMode() const { return m_connection.ConnectionMode; }
    const QString &SiteCode() const { return m_siteCode; }
    bool IsConnected() const { return m_isConnected; }
    const QString &TerminalSaveAs() const { return m_terminalSaveAs; }
    // Why the connection could not be opened (for the administrator; never the password).
    const QString &connectionError() const { return m_connectionError; }

private:
    StartupSettings m_settings;
    ConnectionOpener &m_opener;
    MessageBoxes &m_boxes;
    LoginComponentFactory m_loginFactory;

    ConnectionState m_connection;
    QString m_siteCode;
    bool m_isConnected = false;
    QString m_terminalSaveAs;
    QString m_connectionError;
};
