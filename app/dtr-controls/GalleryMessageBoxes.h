#pragma once

#include "controls/MessageBoxes.h"
#include "controls/QtMessageBoxes.h"

#include <functional>

// The gallery's message boxes: modal boxes while a person uses it; in a tool run (pictures
// taken from the command line) each message goes to the log instead, so nothing waits on a box.
class GalleryMessageBoxes : public MessageBoxes
{
public:
    explicit GalleryMessageBoxes(QWidget *parentWindow);

    void setToolRun(bool toolRun);
    bool isToolRun() const;
    // Where messages go in a tool run.
    void setLog(std::function<void(const QString &)> log);

    void showMessage(const QString &text, MessageIcon icon, const QString &title) override;

private:
    QtMessageBoxes m_boxes;
    std::function<void(const QString &)> m_log;
    bool m_toolRun = false;
};
