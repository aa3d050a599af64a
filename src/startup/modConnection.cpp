/*
 * Takes the program from its settings to the main form through a chain of checks, each ending in
 * one message box and false when it fails. The connection comes first, opened with the configured
 * login or through a login component; then the schema version is checked, then whether this
 * computer is registered as a terminal. The later checks work through connectionRule(), so they
 * cannot be moved ahead of the connection.
 */
#include "startup/modConnection.h"

#include "database/ConnectionOpener.h"
#include "database/LoginComponent.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "database/schema/SchemaCheck.h"
#include "controls/MessageBoxes.h"
#include "logging/LogCategories.h"

namespace {
const QString kTitle = QStringLiteral("Message");
const QString kNotAllowed =
    QStringLiteral("This computer is not allowed to run this program. Please contact MIS for assistance.");
} // namespace

modConnection::modConnection(StartupSettings settings, ConnectionOpener &opener, MessageBoxes &boxes,
                             LoginComponentFactory loginFactory)
    : m_settings(std::move(settings)), m_opener(opener), m_boxes(boxes), m_loginFactory(std::move(loginFactory))
{
}

// Returns true only after showMainForm has returned; false tells the caller that the user has
// already been shown a message.
bool modConnection::Main(const std::function<void()> &showMainForm)
{
    m_connection.ConnectionMode = m_settings.ConnectionMode;
    m_siteCode = m_settings.SiteCode;

    // Only the exact text "1" selects the sign-in; an empty or misspelt mode uses the configured
    // connection.
    if (m_connection.ConnectionMode != QLatin1String("1")) {
        ConnectDatabase(m_settings.database.server, m_settings.database.user, QStringLiteral("PAYROLL"),
                        m_settings.database.password);
        if (!m_isConnected) {
            // The cause goes to the journal first: a kiosk service waits on its box until someone comes.
            qCCritical(lcStartup).noquote() << "The database could not be opened:" << m_connectionError;
            m_boxes.showMessage(QStringLiteral("Connection cannot established."), MessageIcon::Critical, kTitle);
            return false;
        }
    } else {
        // The component is stored in m_connection, not in a local, so that it and the connection
        // it holds outlive this branch. A missing factory and a factory that returns nothing end
        // alike.
        if (!m_loginFactory || !(m_connection.LoginComponent = m_loginFactory())) {
            qCCritical(lcStartup) << "The sign-in could not be started.";
            m_boxes.showMessage(QStringLiteral("Program has been cancelled!"), MessageIcon::None, kTitle);
            return false;
        }
        LoginComponent &login = *m_connection.LoginComponent;
        // Set before showMain, because the component may replace it: ServerLoginComponent stores
        // the user's own department on a successful attempt, or "" for a login that is not listed,
        // and the check below refuses "". Set afterwards, HR would admit everyone who can connect.
        login.setPasswordDeptCode(QStringLiteral("HR"));
        login.showMain();
        if (!login.connected()) {
            qCWarning(lcStartup) << "The sign-in was cancelled.";
            m_boxes.showMessage(QStringLiteral("Program has been cancelled!"), MessageIcon::None, kTitle);
            return false;
        }
        const QString dept = login.passwordDeptCode();
        if (dept != QLatin1String("00") && dept != QLatin1String("HR")) {
            qCWarning(lcStartup).noquote() << QStringLiteral("The login's department \"%1\" may not start the kiosk "
                                                             "(only 00 and HR may).").arg(dept);
            m_boxes.showMessage(QStringLiteral("Unauthorized User!"), MessageIcon::None, kTitle);
            return false;
        }
        login.setDefaultDatabase(QStringLiteral("PAYROLL"));
    }

    // A database of a schema version this kiosk cannot use: one box saying so, before any other use.
    if (DbSession *session = connectionRule().connection()) {
        const DbStatus schema = SchemaCheck::check(*session, m_settings.database.kind);
        if (!schema.ok()) {
            m_boxes.showMessage(schema.description(), MessageIcon::Critical, kTitle);
            return false;
        }
    }

    // There are two ways to be turned away: a check that could not be made shows its own error,
    // while a computer without a terminal row gets the fixed refusal.
    const DbResult<bool> allowed = IsComputerAllowed();
    if (!allowed.ok()) {
        qCCritical(lcStartup).noquote() << "The terminal check failed:" << allowed.status.description();
        m_boxes.showMessage(allowed.status.description(), MessageIcon::Critical, kTitle);
        return false;
    }
    if (!allowed.value) {
        qCCritical(lcStartup) << "This computer is not registered as a terminal (tbcTerminal).";
        m_boxes.showMessage(kNotAllowed, MessageIcon::Critical, kTitle);
        return false;
    }

    showMainForm();
    return true;
}

void modConnection::ConnectDatabase(const QString &server, const QString &user, const QString &database,
                                    const QString &password)
{
    // Any failure only records that there is no connection; Main shows the one message.
    m_connection.DbConnection.reset();
    m_isConnected = false;
    m_connectionError.clear();
    auto opened = m_opener.open(server, user, database, password);
    // A result without a session counts as a failure even when its status is ok, so m_isConnected
    // becomes true only with a session in DbConnection.
    if (!opened.ok() || !opened.value) {
        m_connectionError = opened.status.description();
        return;
    }
    m_connection.DbConnection = std::move(opened.value);
    m_isConnected = true;
}

// No row means not allowed, a first row with a SaveAs text means allowed, and a failed query, a
// missing column or a NULL is an error. m_terminalSaveAs is emptied in the first case, set in the
// second and left as it was in the third.
DbResult<bool> modConnection::IsComputerAllowed()
{
    SqlTimeKeepingDatabase database(connectionRule());
    const DbResult<DbRecordSet> rows = database.searchComputerName();
    if (!rows.ok())
        return DbResult<bool>::failure(rows.status.description());
    if (rows.value.isEmpty()) {
        m_terminalSaveAs.clear();
        return {false, DbStatus::success()};
    }
    const int column = rows.value.columnIndex(QStringLiteral("SaveAs"));
    if (column < 0)
        return DbResult<bool>::failure(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                      "requested name or ordinal."));
    // A NULL SaveAs cannot become text: the check fails rather than admit the computer.
    if (rows.value.isNull(0, column))
        return DbResult<bool>::failure(QStringLiteral("Invalid use of Null"));
    m_terminalSaveAs = rows.value.value(0, column).toString();
    return {true, DbStatus::success()};
}
