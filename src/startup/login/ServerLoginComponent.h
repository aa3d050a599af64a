#pragma once

#include "database/LoginComponent.h"

#include <QString>
#include <functional>
#include <memory>

class ConnectionOpener;
class DbSession;
class SignInDialog;

// The sign-in component of connection mode "1": asks for a server login in a
// dialog, opens the connection with it (the server checks the password; we
// store none) and reads the user's department code from tbcKioskUser.
class ServerLoginComponent : public LoginComponent
{
public:
    // Runs the dialog modally; tests replace it to script the sign-in.
    using DialogRunner = std::function<void(SignInDialog &)>;

    ServerLoginComponent(ConnectionOpener &opener, QString server, DialogRunner runDialog = {});
    ~ServerLoginComponent() override;

    void setPasswordDeptCode(const QString &code) override { m_deptCode = code; }
    QString passwordDeptCode() const override { return m_deptCode; }
    void showMain() override;
    bool connected() const override { return m_session != nullptr; }
    DbSession *sqlConnection() override { return m_session.get(); }
    // The connection is opened on PAYROLL already; the name is kept for reference only.
    void setDefaultDatabase(const QString &name) override { m_defaultDatabase = name; }

    const QString &userName() const { return m_userName; }

private:
    QString attempt(const QString &user, const QString &password);

    ConnectionOpener &m_opener;
    QString m_server;
    DialogRunner m_runDialog;
    QString m_deptCode;
    QString m_defaultDatabase;
    QString m_userName;
    std::unique_ptr<DbSession> m_session;
};
