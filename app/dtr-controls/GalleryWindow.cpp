#include "GalleryWindow.h"

#include "FormFile.h"
#include "FormHost.h"
#include "HostedControl.h"
#include "PropertyPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFrame>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

GalleryWindow::GalleryWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_boxes(this)
    , m_tabs(new QTabWidget(this))
    , m_panel(new PropertyPanel(this))
    , m_log(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Controls gallery"));
    setCentralWidget(m_tabs);

    auto *panelDock = new QDockWidget(tr("Properties"), this);
    panelDock->setObjectName(QStringLiteral("dockProperties"));
    auto *scroll = new QScrollArea(panelDock);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_panel);
    scroll->setMinimumWidth(300);
    panelDock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, panelDock);

    auto *logDock = new QDockWidget(tr("Notifications and events"), this);
    logDock->setObjectName(QStringLiteral("dockLog"));
    m_log->setObjectName(QStringLiteral("lstLog"));
    logDock->setWidget(m_log);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);

    auto *file = menuBar()->addMenu(tr("&Form"));
    file->addAction(tr("&Open..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Open form"), QString(), tr("Forms (*.json)"));
        QString error;
        if (!path.isEmpty() && !loadForm(path, &error))
            QMessageBox::warning(this, windowTitle(), error);
    });
    file->addAction(tr("&Save as..."), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Save form"), QStringLiteral("form.json"), tr("Forms (*.json)"));
        QString error;
        if (!path.isEmpty() && !saveForm(path, &error))
            QMessageBox::warning(this, windowTitle(), error);
    });
    file->addSeparator();
    file->addAction(tr("&Quit"), this, &QWidget::close);

    auto *toolbar = addToolBar(tr("Mode"));
    toolbar->setObjectName(QStringLiteral("toolbarMode"));
    m_designAction = toolbar->addAction(tr("Design mode"));
    m_designAction->setCheckable(true);
    m_designAction->setChecked(true);
    connect(m_designAction, &QAction::toggled, this,
            [this](bool on) { setUserMode(on ? UserMode::DesignMode : UserMode::RunMode); });

    for (const GalleryPage &page : galleryPages())
        addPage(page);
    setUserMode(UserMode::DesignMode);
}

GalleryWindow::~GalleryWindow() = default;

void GalleryWindow::addPage(const GalleryPage &page)
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form") + page.title);
    auto *host = new FormHost(form, m_boxes, this);
    page.build(form, *host);
    for (HostedControl *control : host->controls())
        watchControl(control);
    connect(host, &FormHost::controlPropertyChanged, this, [this](HostedControl *control, const QString &key) {
        log(QStringLiteral("%1: property \"%2\" changed").arg(control->objectName(), key));
        if (control == m_panel->control())
            m_panel->refresh();
    });
    auto *scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    m_tabs->addTab(scroll, page.title);
    m_pages.append({page, form, host});
}

void GalleryWindow::watchControl(HostedControl *control)
{
    control->installEventFilter(this);
    // Every argument-free event the control's own class declares goes to the log.
    const QMetaObject *meta = control->metaObject();
    const QMetaMethod logger = metaObject()->method(metaObject()->indexOfSlot("logControlEvent()"));
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
            connect(control, method, this, logger);
    }
}

void GalleryWindow::logControlEvent()
{
    auto *control = qobject_cast<HostedControl *>(sender());
    if (!control)
        return;
    const QMetaMethod signal = control->metaObject()->method(senderSignalIndex());
    log(QStringLiteral("%1: event %2").arg(control->objectName(), QString::fromLatin1(signal.name())));
    if (control == m_panel->control())
        m_panel->refresh();
}

void GalleryWindow::log(const QString &line)
{
    m_log->addItem(line);
    while (m_log->count() > 500)
        delete m_log->takeItem(0);
    m_log->scrollToBottom();
}

void GalleryWindow::setUserMode(UserMode mode)
{
    for (const Page &page : m_pages)
        page.host->setUserMode(mode);
    m_designAction->setChecked(mode == UserMode::DesignMode);
    if (m_selectionFrame)
        m_selectionFrame->setVisible(mode == UserMode::DesignMode);
    statusBar()->showMessage(mode == UserMode::DesignMode ? tr("Design mode: click a control to edit its properties")
                                                          : tr("Run mode: the controls take the mouse"));
}

void GalleryWindow::selectControl(HostedControl *control)
{
    m_panel->showControl(control);
    delete m_selectionFrame;
    if (!control || !control->parentWidget())
        return;
    // A dashed outline over the control; it takes no mouse input and is only seen while designing.
    m_selectionFrame = new QFrame(control->parentWidget());
    m_selectionFrame->setObjectName(QStringLiteral("frameSelection"));
    m_selectionFrame->setStyleSheet(QStringLiteral("#frameSelection { border: 2px dashed #2060e0; background: transparent; }"));
    m_selectionFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectionFrame->setGeometry(control->geometry());
    m_selectionFrame->setVisible(control->userMode() == UserMode::DesignMode);
    m_selectionFrame->raise();
}

HostedControl *GalleryWindow::selectedControl() const
{
    return m_panel->control();
}

bool GalleryWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<HostedControl *>(watched);
    if (control && control->userMode() == UserMode::DesignMode) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            selectControl(control);
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool GalleryWindow::saveForm(const QString &path, QString *error)
{
    QList<StoredControl> all;
    for (const Page &page : m_pages)
        all += page.host->writeForm();
    if (!FormFile::save(path, all, error))
        return false;
    for (const Page &page : m_pages)
        page.host->setDirty(false);
    log(tr("Saved %1 controls to %2").arg(all.size()).arg(path));
    return true;
}

bool GalleryWindow::loadForm(const QString &path, QString *error)
{
    const FormFileResult file = FormFile::load(path);
    if (!file.ok) {
        *error = file.error;
        return false;
    }
    QStringList unknown;
    for (const StoredControl &stored : file.controls)
        unknown.append(stored.name);
    for (const Page &page : m_pages) {
        const QStringList notHere = page.host->readForm(file.controls);
        unknown.erase(std::remove_if(unknown.begin(), unknown.end(),
                                     [&](const QString &name) { return !notHere.contains(name); }),
                      unknown.end());
        page.host->setDirty(false);
    }
    m_panel->refresh();
    log(tr("Loaded %1 controls from %2").arg(file.controls.size()).arg(path));
    if (!unknown.isEmpty())
        log(tr("The gallery has no control named %1").arg(unknown.join(QStringLiteral(", "))));
    return true;
}

bool GalleryWindow::saveScreenshots(const QString &directory, QString *error)
{
    QDir dir(directory);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = tr("cannot make %1").arg(directory);
        return false;
    }
    auto save = [&](QWidget *widget, const QString &name) {
        QApplication::processEvents();
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path)) {
            *error = tr("cannot write %1").arg(path);
            return false;
        }
        return true;
    };
    for (int i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages[i];
        m_tabs->setCurrentIndex(i);
        const QString base = page.page.title.toLower();
        const QStringList states = page.page.screenshotStates ? page.page.screenshotStates() : QStringList();
        for (const QString &state : states) {
            page.page.applyState(page.form, state);
            if (!save(page.form, base + QLatin1Char('-') + state))
                return false;
        }
        if (states.isEmpty() && !save(page.form, base))
            return false;
        if (!states.isEmpty())
            page.page.applyState(page.form, states.first());
        if (!page.host->controls().isEmpty()) {
            selectControl(page.host->controls().first());
            if (!save(this, base + QStringLiteral("-window")))
                return false;
        }
    }
    return true;
}
