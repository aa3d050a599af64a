#include "startup/login/ServerLoginComponent.h"

#include "database/ConnectionOpener.h"
#include "database/SecretMemory.h"
#include "logging/LogCategories.h"
#include "startup/login/SignInDialog.h"

ServerLoginComponent::ServerLoginComponent(ConnectionOpener &opener, QString server, DialogRunner runDialog)
    : m_opener(opener), m_server(std::move(server)), m_runDialog(std::move(runDialog))
{
}

ServerLoginComponent::~ServerLoginComponent() = default;

void ServerLoginComponent::showMain()
{
    m_session.reset();
    SignInDialog dialog([this](const QString &user, const QString &password) { return attempt(user, password); });
    if (m_runDialog)
        m_runDialog(dialog);
    else
        dialog.exec();
    // Cancelled after a failed attempt, or closed without one: not connected.
    if (dialog.result() != QDialog::Accepted)
        m_session.reset();
}

QString ServerLoginComponent::attempt(const QString &user, const QString &password)
{
    m_session.reset();
    SecretMemory::keepOutOfCoreDumps(); // a typed password is a secret in this process from now on
    auto opened = m_opener.open(m_server, user, QStringLiteral("PAYROLL"), password);
    if (!opened.ok() || !opened.value) {
        qCWarning(lcStartup).noquote() << "Sign-in of" << user << "refused:" << opened.status.description();
        return QStringLiteral("Sign-in failed: %1").arg(opened.status.description());
    }

    const auto rows = opened.value->query(QStringLiteral("SELECT DeptCode FROM tbcKioskUser WHERE UserName = ?"),
                                          {user});
    if (!rows.ok())
        return QStringLiteral("The department of %1 cannot be read: %2").arg(user, rows.status.description());
    // A login that the table does not list has no department and is refused by the caller.
    m_deptCode = rows.value.isEmpty() || rows.value.isNull(0, 0) ? QString() : rows.value.value(0, 0).toString().trimmed();
    m_userName = user;
    m_session = std::move(opened.value);
    return {};
}
