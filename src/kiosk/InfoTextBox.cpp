#include "kiosk/InfoTextBox.h"

#include <QApplication>
#include <QScrollBar>

InfoTextBox::InfoTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The box's red text colour is for the text, not for the scroll bar's arrows.
    QPalette plain = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        plain.setColor(role, plain.color(role));   // explicitly set, so the box's colours do not reach it
    verticalScrollBar()->setPalette(plain);
}

void InfoTextBox::setText(const QString &text)
{
    m_text = text;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
}
