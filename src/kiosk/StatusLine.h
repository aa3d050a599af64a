#pragma once

#include <QColor>
#include <QString>

class QLabel;

// The background of the status line: the button face (idle and prompt), red
// (refusals and reader events), green (a saved punch) or blue (a punch kept on
// the kiosk while the server is away, to be sent later).
enum class StatusLook { Plain, Alert, Success, Kept };

// The status line lblInfo and its four looks: idle and prompt on the button
// face, alerts on red, a saved punch on green. Every writer sets the look
// first and then the caption.
class StatusLine
{
public:
    static inline const QString kIdle = QStringLiteral("Press / for TIME IN and * for TIME OUT.");
    static inline const QString kPrompt = QStringLiteral("Enter employee # and place your finger on the sensor.");
    static inline const QColor kAlert = QColor(255, 0, 0);
    static inline const QColor kSuccess = QColor(0, 255, 0);
    static inline const QColor kKept = QColor(0, 191, 255);

    explicit StatusLine(QLabel *lblInfo) : m_label(lblInfo) {}

    void setLook(StatusLook look);
    void setCaption(const QString &caption);

private:
    QLabel *m_label;
};
