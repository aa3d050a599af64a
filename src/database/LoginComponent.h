#pragma once

#include <QString>

class DbSession;

// The separate sign-in component of connection mode "1": it signs a user in and
// hands over an already open connection.
class LoginComponent
{
public:
    virtual ~LoginComponent() = default;

    virtual void setPasswordDeptCode(const QString &code) = 0;
    // The department code of the user who signed in (after showMain()).
    virtual QString passwordDeptCode() const = 0;
    // Runs the sign-in and returns when it is over.
    virtual void showMain() = 0;
    // True when the sign-in succeeded and the component is connected.
    virtual bool connected() const = 0;
    // The component's open connection; null when it has none.
    virtual DbSession *sqlConnection() = 0;
    virtual void setDefaultDatabase(const QString &name) = 0;
};
