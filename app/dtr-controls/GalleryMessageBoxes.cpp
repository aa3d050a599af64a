/*
 * The target of a message is chosen at the moment it is shown, from the flag and the callback, so
 * either can be set later than construction.
 */
#include "dtr-controls/GalleryMessageBoxes.h"

GalleryMessageBoxes::GalleryMessageBoxes(QWidget *parentWindow)
    : m_boxes(parentWindow)
{
}

void GalleryMessageBoxes::setToolRun(bool toolRun)
{
    m_toolRun = toolRun;
}

bool GalleryMessageBoxes::isToolRun() const
{
    return m_toolRun;
}

void GalleryMessageBoxes::setLog(std::function<void(const QString &)> log)
{
    m_log = std::move(log);
}

void GalleryMessageBoxes::showMessage(const QString &text, MessageIcon icon, const QString &title)
{
    // Without a callback, even a tool run opens the modal box.
    if (m_toolRun && m_log) {
        m_log(title.isEmpty() ? QStringLiteral("Message: %1").arg(text)
                              : QStringLiteral("Message \"%1\": %2").arg(title, text));
        return;
    }
    m_boxes.showMessage(text, icon, title);
}
