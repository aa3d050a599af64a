#pragma once

#include <QColor>
#include <QString>

class QLabel;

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
    void setCaption(const QString &caption);
    QString caption() const;

private:
    QLabel *m_label;
};
