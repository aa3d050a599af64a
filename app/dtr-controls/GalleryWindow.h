#pragma once

#include "controls/UserMode.h"
#include "dtr-controls/GalleryMessageBoxes.h"
#include "dtr-controls/GalleryPages.h"

#include <QMainWindow>
#include <QList>
#include <QPointer>
#include <memory>

class FormHost;
class HostedControl;
class PropertyPanel;
class QAction;
class QFrame;
class QListWidget;
class QTabWidget;

// The gallery: one tab per page, each page a form with its own host. In design mode a click
// on a control selects it for the property panel instead of reaching the control; the log
// lists every change notification and every event the controls raise. The property bags of
// all pages are saved to and loaded from one form file.
class GalleryWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);
    ~GalleryWindow() override;

    void setUserMode(UserMode mode);
    // A tool run (pictures from the command line) never waits on a modal box: messages go to
    // the log.
    void setToolRun(bool toolRun);
    // The start from the command line: the mode first, so that a form loaded for run mode
    // never shows design-time messages, then the form (when formPath is not empty).
    bool start(UserMode mode, const QString &formPath, QString *error);
    // A size that shows the largest page whole, within the screen's free area.
    QSize contentSize() const;
    // Shows control in the property panel and frames it while designing.
    void selectControl(HostedControl *control);
    HostedControl *selectedControl() const;
    // Fail with *error set; a failed load leaves every control as it was.
    bool saveForm(const QString &path, QString *error);
    bool loadForm(const QString &path, QString *error);
    // Grabs every page in each of its screenshot states to DIR/<page>-<state>.png (the whole
    // page, also where it scrolls), plus the window in design mode with the property panel.
    // Fails when a file cannot be written.
    bool saveScreenshots(const QString &directory, QString *error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void logControlEvent();

private:
    void addPage(const GalleryPage &page);
    void watchControl(HostedControl *control);
    void log(const QString &line);
    void selectFirstControlOfPage(int index);

    struct Page
    {
        GalleryPage page;
        QWidget *form;
        FormHost *host;
    };

    GalleryMessageBoxes m_boxes;
    QTabWidget *m_tabs;
    PropertyPanel *m_panel;
    QListWidget *m_log;
    QAction *m_designAction;
    QPointer<QFrame> m_selectionFrame;
    QList<Page> m_pages;
};
