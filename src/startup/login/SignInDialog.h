#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in window of connection mode "1": user name and password. OK hands
// both to the attempt function; the window closes when it succeeds and shows
// its reason otherwise, so that the user can try again or cancel.
class SignInDialog : public QDialog
{
    Q_OBJECT

public:
    // Returns "" when the sign-in succeeded, else the reason to show.
    using Attempt = std::function<QString(const QString &user, const QString &password)>;

    explicit SignInDialog(Attempt attempt, QWidget *parent = nullptr);

    QString userName() const;

private:
    void tryToSignIn();
    void showMessage(const QString &text);

    Attempt m_attempt;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_message;
    QPushButton *m_ok;
};
