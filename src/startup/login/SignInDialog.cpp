/*
 * Builds the sign-in window and runs its one exchange: the OK button leads to tryToSignIn, which
 * checks the name, passes name and password to the attempt function and waits for the answer. An
 * empty answer closes the window as accepted; other text is shown and the window stays open.
 * Cancel rejects without calling the function.
 */
#include "startup/login/SignInDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SignInDialog::SignInDialog(Attempt attempt, QWidget *parent)
    : QDialog(parent), m_attempt(std::move(attempt)), m_user(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("frmSignIn"));
    setWindowTitle(QStringLiteral("Sign In"));
    setModal(true);

    m_user->setObjectName(QStringLiteral("txtUserName"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_message->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box creates this button, so m_ok can be set only now; it must be set before a
    // click can reach tryToSignIn, which uses it.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setText(QStringLiteral("Sign In"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SignInDialog::tryToSignIn);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Sign in to start the Daily Time Record."), this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

// Blanks around the name are dropped, so a name of blanks alone counts as empty; the password is
// passed on exactly as typed.
QString SignInDialog::userName() const
{
    return m_user->text().trimmed();
}

void SignInDialog::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->show();
    // The window grows to show the whole reason.
    layout()->activate();
    resize(width(), qMax(height(), sizeHint().height()));
}

void SignInDialog::tryToSignIn()
{
    if (userName().isEmpty()) {
        showMessage(QStringLiteral("Type your user name."));
        m_user->setFocus();
        return;
    }
    // The server may take a while to answer: no second attempt meanwhile.
    m_ok->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on the window's own thread and blocks it until the answer is there. The cursor and the
    // button are restored before the answer is looked at, so failure and success both get them
    // back.
    const QString reason = m_attempt(userName(), m_password->text());
    QGuiApplication::restoreOverrideCursor();
    m_ok->setEnabled(true);
    if (reason.isEmpty()) {
        m_password->clear(); // the connection is made: the window keeps no copy
        accept();
        return;
    }
    showMessage(reason);
    // The user name stays, so only the password has to be typed again.
    m_password->clear();
    m_password->setFocus();
}
