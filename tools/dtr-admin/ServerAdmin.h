#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"

#include <QString>
#include <functional>

// The administration commands for a PAYROLL database on a server. Each
// command runs in one transaction: it completes or changes nothing.
class ServerAdmin
{
public:
    using Progress = std::function<void(const QString &)>;

    // settings name the server, its kind, the database, the login and its password.
    ServerAdmin(DatabaseSettings settings, QString hostName, Progress progress = {});

    // The schema and every procedure (PostgreSQL); fails when the database holds a PAYROLL schema already.
    DbStatus init();
    // The schema, the procedures and the demo company (PostgreSQL); fails like init.
    DbStatus demo();
    // Replaces the procedure bodies of an installed database (PostgreSQL).
    DbStatus updateProcedures();
    // Registers HOST as a terminal whose punches are saved as SAVEAS.
    DbStatus addTerminal(const QString &host, const QString &saveAs);
    // Lets the server login NAME start a kiosk in connection mode "1" with department code DEPT.
    DbStatus addKioskUser(const QString &name, const QString &deptCode);

private:
    DbStatus install(bool withDemo);
    DbStatus insert(const QString &commandText, const QVariantList &values);

    DatabaseSettings m_settings;
    QString m_hostName;
    Progress m_progress;
};
