#pragma once

#include <QString>

enum class MessageIcon { None, Critical, Question, Exclamation, Information };

// Modal message boxes with a single OK button. The program shows Qt's boxes;
// tests record what would have been shown.
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;

    // Returns when the user has closed the box; cannot fail.
    virtual void show(const QString &text, MessageIcon icon, const QString &title) = 0;
};

// The application's title, the caption of boxes that have no title of their own.
inline QString applicationTitle()
{
    return QStringLiteral("Daily Time Record");
}
