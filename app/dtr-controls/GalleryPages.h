#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FormHost;
class QWidget;

// One tab of the gallery: a form that its page fills with hosted controls.
struct GalleryPage
{
    QString title;
    // Places the page's controls on form and hosts each through host (a FormHost over form).
    std::function<void(QWidget *form, FormHost &host)> build;
    // Optional: named looks of the page for screenshots, and how to set each one up.
    std::function<QStringList()> screenshotStates;
    std::function<void(QWidget *form, const QString &state)> applyState;
};

// The pages in tab order.
QList<GalleryPage> galleryPages();

// One function per page, each in its own source file.
GalleryPage clocksPage();
GalleryPage buttonsPage();
