#pragma once

#include "controls/button/TarnixButton.h"
#include "controls/FormHost.h"
#include "controls/ImageList.h"
#include "controls/support/RecordingMessageBoxes.h"

#include <QStringList>
#include <QWidget>

// A form in a designer holding one new button (75 x 23) and an image list of
// four pictures; every notified key is recorded in order.
class ButtonFixture
{
public:
    ButtonFixture()
        : host(&form, boxes)
    {
        form.resize(300, 200);
        images = new ImageList(&form);
        images->setObjectName("ImageList1");
        host.addControl(images); // a new list starts empty
        for (int i = 1; i <= 4; ++i) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(i * 60, 200, 200));
            images->addImage(picture, QStringLiteral("img%1").arg(i));
        }
        button = new TarnixButton(&form);
        button->setObjectName("TarnixButton1");
        button->setGeometry(10, 10, 75, 23);
        host.addControl(button);
        QObject::connect(button, &HostedControl::propertyChanged, [this](const QString &key) { keys << key; });
    }

    void runMode() { host.setUserMode(UserMode::RunMode); }

    QWidget form;
    RecordingMessageBoxes boxes;
    FormHost host;
    ImageList *images = nullptr;
    TarnixButton *button = nullptr;
    QStringList keys;
};

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
