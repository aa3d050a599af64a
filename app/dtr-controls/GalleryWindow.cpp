/*
 * Runs the gallery's main window, giving each page description a form, a FormHost and a tab, and
 * sharing one property panel and one log among them. In design mode an event filter keeps input
 * from the controls and turns a mouse press into a selection; in run mode events pass through.
 * Signals of the controls are connected by inspecting their meta-objects, so a new control type
 * needs no code here. Saving gathers the controls of all pages into one file, and loading offers
 * that file to each page in turn.
 */
#include "dtr-controls/GalleryWindow.h"

#include "controls/FormFile.h"
#include "controls/FormHost.h"
#include "controls/HostedControl.h"
#include "dtr-controls/PropertyPanel.h"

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
#include <QScreen>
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
    // Set before the pages are built, so a message raised during building already has somewhere to
    // go.
    m_boxes.setLog([this](const QString &line) { log(line); });
    m_tabs->setObjectName(QStringLiteral("tabPages"));
    setCentralWidget(m_tabs);

    auto *panelDock = new QDockWidget(tr("Properties"), this);
    panelDock->setObjectName(QStringLiteral("dockProperties"));
    auto *scroll = new QScrollArea(panelDock);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_panel);
    scroll->setMinimumWidth(380);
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
        // A cancelled dialog returns an empty path, which is no error and shows no warning.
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
    // Done before the connect, so it does not call setUserMode while there are no pages.
    m_designAction->setChecked(true);
    connect(m_designAction, &QAction::toggled, this,
            [this](bool on) { setUserMode(on ? UserMode::DesignMode : UserMode::RunMode); });

    // Pages are added before currentChanged is connected. The first addTab makes its tab current,
    // and this order keeps that from selecting a control halfway through building.
    for (const GalleryPage &page : galleryPages())
        addPage(page);
    // The panel follows the page on view: it never shows a control of a hidden page.
    connect(m_tabs, &QTabWidget::currentChanged, this, &GalleryWindow::selectFirstControlOfPage);
    setUserMode(UserMode::DesignMode);
}

// index is -1 when there is no current tab. A page without controls clears the selection.
void GalleryWindow::selectFirstControlOfPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    const QList<HostedControl *> controls = m_pages[index].host->controls();
    selectControl(controls.isEmpty() ? nullptr : controls.first());
}

void GalleryWindow::setToolRun(bool toolRun)
{
    m_boxes.setToolRun(toolRun);
}

// No file to load counts as success. On failure error holds the reason and the mode stays set.
bool GalleryWindow::start(UserMode mode, const QString &formPath, QString *error)
{
    setUserMode(mode);
    return formPath.isEmpty() || loadForm(formPath, error);
}

// Suggests a window size that fits the largest page. Width and height are compared separately:
// pages of 900 by 400 and 600 by 700 give 900 by 700.
QSize GalleryWindow::contentSize() const
{
    QSize page;
    for (const Page &p : m_pages) {
        page = page.expandedTo(p.form->sizeHint());
        // Pages that scroll inside (the button faces) are measured by what they scroll.
        for (const QScrollArea *area : p.form->findChildren<QScrollArea *>()) {
            if (area->widget())
                page = page.expandedTo(area->widget()->sizeHint() + QSize(40, 80));
        }
    }
    // Room for the tab bar, the menu, the tool bar, the docks and the frame around the page.
    const QSize extra = size() - m_tabs->size() + QSize(24, 48);
    // extra is what the window now uses outside the tabs, plus an allowance: a 1200 by 900 window
    // with 800 by 600 tabs gives 424 by 348.
    QSize wanted = page + extra;
    if (const QScreen *screen = this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size());
    return wanted;
}

GalleryWindow::~GalleryWindow() = default;

// The form starts without a parent; the scroll area takes it over and the tab widget takes the
// scroll area. The host belongs to the window. Controls are watched after build has run, so one
// that a page hosts later would be neither logged nor selectable by a click.
void GalleryWindow::addPage(const GalleryPage &page)
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form") + page.title);
    auto *host = new FormHost(form, m_boxes, this);
    page.build(form, *host);
    // A page as built is the unchanged form.
    host->setDirty(false);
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
    // Appended together with its tab, so the position in m_pages equals the tab number.
    // selectFirstControlOfPage and saveScreenshots depend on that.
    m_pages.append({page, form, host});
}

void GalleryWindow::watchControl(HostedControl *control)
{
    control->installEventFilter(this);
    // Every argument-free event the control's own class declares goes to the log.
    const QMetaObject *meta = control->metaObject();
    // Looked up by its text, so renaming the slot means changing this string too; the compiler
    // will not notice a mismatch.
    const QMetaMethod logger = metaObject()->method(metaObject()->indexOfSlot("logControlEvent()"));
    // Starting at methodOffset() leaves out inherited signals, such as those of QWidget.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
            connect(control, method, this, logger);
    }
}

// One slot serves all the watched signals, so it asks Qt who called. Called directly, outside a
// signal, sender() is null and nothing is logged.
void GalleryWindow::logControlEvent()
{
    auto *control = qobject_cast<HostedControl *>(sender());
    if (!control)
        return;
    // Events raised while the program feeds its controls are not the user's doing.
    if (auto *host = dynamic_cast<FormHost *>(control->host()); host && host->inProgramUpdate())
        return;
    // The index refers to the sender's meta-object and gives back the signal's name, for a line
    // such as "cmdOpen: event Click".
    const QMetaMethod signal = control->metaObject()->method(senderSignalIndex());
    log(QStringLiteral("%1: event %2").arg(control->objectName(), QString::fromLatin1(signal.name())));
    if (control == m_panel->control())
        m_panel->refresh();
}

void GalleryWindow::log(const QString &line)
{
    m_log->addItem(line);
    // Keeps the latest 500 lines. takeItem hands the item over to the caller, so it has to be
    // deleted here.
    while (m_log->count() > 500)
        delete m_log->takeItem(0);
    m_log->scrollToBottom();
}

void GalleryWindow::setUserMode(UserMode mode)
{
    for (const Page &page : m_pages)
        page.host->setUserMode(mode);
    // If this changes the action, its toggled signal calls setUserMode again with the same mode.
    // In that second call the action already matches, no signal is sent and the recursion ends.
    m_designAction->setChecked(mode == UserMode::DesignMode);
    if (m_selectionFrame)
        m_selectionFrame->setVisible(mode == UserMode::DesignMode);
    statusBar()->showMessage(mode == UserMode::DesignMode ? tr("Design mode: click a control to edit its properties")
                                                          : tr("Run mode: the controls take the mouse"));
}

// Shows control in the panel and moves the outline to it; null removes the outline.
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
    // The frame shares the control's parent, so the control's geometry fits it unchanged. It is
    // copied once and does not follow a later move or resize.
    m_selectionFrame->setGeometry(control->geometry());
    m_selectionFrame->setVisible(control->userMode() == UserMode::DesignMode);
    m_selectionFrame->raise();
}

HostedControl *GalleryWindow::selectedControl() const
{
    return m_panel->control();
}

// Returning true ends the event before the control sees it. Other kinds, such as painting and
// resizing, still reach a control being designed.
bool GalleryWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<HostedControl *>(watched);
    if (control && control->userMode() == UserMode::DesignMode) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            selectControl(control);
            // The press is used up by the selection, so a button does not also go down.
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        // The keyboard does not reach a control being designed either: no space-bar click,
        // no focus moved by the arrows, no access key.
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The pages are marked unchanged after the file has been written; if writing fails they keep their
// state and error tells why.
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

// error must point to a string, as it is written to when the file cannot be read. In that case no
// page has been touched.
bool GalleryWindow::loadForm(const QString &path, QString *error)
{
    const FormFileResult file = FormFile::load(path);
    if (!file.ok) {
        *error = file.error;
        return false;
    }
    QStringList unknown;
    // Starts with all the names in the file; each page then strikes out those it has. With A, B
    // and C stored, a page lacking B and C removes A, a second lacking A and C removes B, and C is
    // reported as unknown.
    for (const StoredControl &stored : file.controls)
        unknown.append(stored.name);
    for (const Page &page : m_pages) {
        const QStringList notHere = page.host->readForm(file.controls);
        unknown.erase(std::remove_if(unknown.begin(), unknown.end(),
                                     [&](const QString &name) { return !notHere.contains(name); }),
                      unknown.end());
        page.host->setDirty(false);
    }
    // The selected control may have new values now, and the panel would go on showing the old
    // ones.
    m_panel->refresh();
    log(tr("Loaded %1 controls from %2").arg(file.controls.size()).arg(path));
    if (!unknown.isEmpty())
        log(tr("The gallery has no control named %1").arg(unknown.join(QStringLiteral(", "))));
    return true;
}

// Writes PNG files page by page and stops at the first failure; pictures already written remain.
bool GalleryWindow::saveScreenshots(const QString &directory, QString *error)
{
    QDir dir(directory);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = tr("cannot make %1").arg(directory);
        return false;
    }
    auto save = [&](QWidget *page, const QString &name, bool whole = true) {
        // Lets pending layout and paint work finish, so the picture shows the state just applied.
        QApplication::processEvents();
        // A page that scrolls inside is taken whole: the widget it scrolls, not the viewport.
        QWidget *widget = page;
        for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
            // Areas on hidden tabs are not visible and are passed over, so the tab now in front is
            // the one taken.
            if (whole && area->isVisible() && area->widget()) {
                widget = area->widget();
                // Grows the widget to its full size hint but does not shrink it, so content
                // outside the viewport is in the picture.
                widget->resize(widget->size().expandedTo(widget->sizeHint()));
                break;
            }
        }
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path)) {
            *error = tr("cannot write %1").arg(path);
            return false;
        }
        return true;
    };
    for (int i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages[i];
        // The page has to be in front, since save() looks for visible scroll areas.
        m_tabs->setCurrentIndex(i);
        // The title in small letters starts the file name, as in "buttons-captions.png".
        const QString base = page.page.title.toLower();
        const QStringList states = page.page.screenshotStates ? page.page.screenshotStates() : QStringList();
        for (const QString &state : states) {
            // A page that lists states must also supply applyState; calling an empty std::function
            // throws.
            page.page.applyState(page.form, state);
            if (!save(page.form, base + QLatin1Char('-') + state))
                return false;
        }
        if (states.isEmpty() && !save(page.form, base))
            return false;
        // Goes back to the first state, so the window picture does not depend on which state came
        // last.
        if (!states.isEmpty())
            page.page.applyState(page.form, states.first());
        if (!page.host->controls().isEmpty()) {
            selectControl(page.host->controls().first());
            // Passing false takes the window itself, with panel and log, and not the content of a
            // scroll area inside it.
            if (!save(this, base + QStringLiteral("-window"), false))
                return false;
        }
    }
    return true;
}
