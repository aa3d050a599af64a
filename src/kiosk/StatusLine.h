#pragma once

#include <QColor>
#include <QString>

class QLabel;

// The background of the status line: the button face (idle and prompt), red
// (refusals and reader events) or green (a saved punch).
enum class StatusLook { Plain, Alert, Success };

// The four looks of the status line. Every writer sets the background first
// and then the caption.
class StatusLine
{
public:
    static inline const QString kIdle = QStringLiteral("Press / for TIME IN and * for TIME OUT.");
    static inline const QString kPrompt = QStringLiteral("Enter employee # and place your finger on the sensor.");
    static inline const QColor kAlert = QColor(255, 0, 0);
    static inline const QColor kSuccess = QColor(0, 255, 0);

    explicit StatusLine(QLabel *lblInfo) : m_label(lblInfo) {}

    void idle();
    void prompt();
    void alert(const QString &caption);
    void success(const QString &caption);
    void setBackColor(const QColor &color);
    void setLook(StatusLook look);
    void setCaption(const QString &caption);
    QString caption() const;

private:
    QLabel *m_label;
};
