#pragma once

#include <QPlainTextEdit>

// A multi-line text box with a vertical scroll bar. Keeps its text exactly as
// it was set (CR LF line ends included) while it shows the lines.
class InfoTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit InfoTextBox(QWidget *parent);

    void setText(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
