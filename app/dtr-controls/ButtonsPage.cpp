/*
 * Builds the gallery page for TarnixButton as three tabs: a grid of faces, a set of captions and
 * icons, and a row of live buttons whose events are written to a text box. Buttons on the first
 * two tabs belong to a private SampleHost, while the live ones belong to the host passed in, so
 * they follow the gallery's own mode. sample() makes a button and notes its look as a property on
 * it; the look is not shown yet. Once the tabs exist, buildButtons switches the private host to
 * run mode and then has applyLook replay the noted looks as input events, in that order.
 */
#include "dtr-controls/GalleryPages.h"

#include "controls/button/TarnixButton.h"
#include "controls/FormHost.h"
#include "controls/ImageList.h"
#include "controls/QtMessageBoxes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Indexed by the button type number, so the position of a text must equal the number it starts
// with. buildFaces loops over types 0 to 8; a longer table needs a longer loop there too.
const char *const TypeNames[] = {"0 Thin", "1 Framed", "2 Standard", "3 Gradient", "4 Shaded",
                                 "5 Bevel", "6 ThinSteady", "7 HoverThin", "8 Rounded"};
// Indexed by the button style number, 0 to 3, in the outline rows of buildFaces.
const char *const StyleNames[] = {"0 Rectangle", "1 SlantRight", "2 Parallelogram", "3 SlantLeft"};

// The sample buttons of the Faces and Captions tabs live on a host of their
// own: they are set up while designing and then shown running, so that the
// pressed, focused and hovered looks they are put in stay on screen.
class SampleHost : public QObject
{
public:
    // The form is the QObject parent, so this object is deleted with the form and buildButtons
    // need not keep the pointer.
    explicit SampleHost(QWidget *form)
        : QObject(form), boxes(form), host(form, boxes, this)
    {
    }
    // Declared before host because members are built in declaration order: host is handed boxes in
    // the constructor and needs it to exist. For the same reason boxes is destroyed after host.
    QtMessageBoxes boxes;
    FormHost host;
};

// The order carries meaning: the outline rows in buildFaces cast the column numbers 0 to 4 to a
// Look, under the headings enabled, disabled, pressed, focused, hover. Reordering the values would
// put looks under the wrong heading.
enum class Look { Normal, Disabled, Pressed, Focused, Hover };

// The defaults are a usable button, so callers set just the fields they want to show. Schemes run
// from 1 to 4, in the order of the first four column headings of buildFaces.
struct Sample {
    int type = 2;
    int style = 0;
    int scheme = 1;
    Look look = Look::Normal;
    QString caption = QStringLiteral("&Button");
    QSize size = QSize(92, 28);
};

// Colours for scheme 2. sample() calls this before it returns, so a caller that wants other
// colours sets them on the returned button and wins.
void customColours(TarnixButton *b)
{
    b->setBackColor(ColorRefs::rgb(70, 110, 160));
    b->setForeColor(ColorRefs::rgb(255, 255, 255));
    b->setMouseOver(ColorRefs::rgb(255, 230, 90));
}

// Creates a button, registers it with host and copies the fields of s onto it. The button is
// returned so that callers can set what Sample has no field for, such as alignment or icons. Give
// names that are unique on the host, as the callers do by putting their loop numbers in them.
TarnixButton *sample(QWidget *parent, FormHost &host, const QString &name, const Sample &s)
{
    auto *b = new TarnixButton(parent);
    b->setObjectName(name);
    b->setFixedSize(s.size);
    host.addControl(b);
    b->setColorScheme(s.scheme);
    if (s.scheme == 2)
        customColours(b);
    b->setButtonStyle(s.style);
    b->setButtonType(s.type);
    b->setCaption(s.caption);
    // Samples only show; the Try it tab is for clicking.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a focus policy, Tab and clicks do not move the real focus to a sample, which would
    // disturb the looks sent by applyLook.
    b->setFocusPolicy(Qt::NoFocus);
    // Stored as an int because a plain enum class is not registered with QVariant; applyLook casts
    // it back.
    b->setProperty("galleryLook", static_cast<int>(s.look));
    return b;
}

// Puts a running sample into its look with the notifications a user would cause.
void applyLook(TarnixButton *b)
{
    // A button without the property gives an invalid QVariant, whose toInt() is 0. That is
    // Look::Normal, so such a button is left as it is.
    const Look look = static_cast<Look>(b->property("galleryLook").toInt());
    switch (look) {
    case Look::Disabled:
        b->setEnabledProperty(false);
        break;
    case Look::Pressed: {
        // No release follows, which is what keeps the button down. sendEvent delivers straight to
        // the widget, so the mouse transparency set in sample() does not stop it; that attribute
        // affects which widget Qt picks under the pointer.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        break;
    }
    case Look::Focused: {
        // The event is sent without calling setFocus. An application has one focus widget at a
        // time, yet here many samples must look focused together.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(b, &in);
        break;
    }
    case Look::Hover: {
        // A move with no button held, so it reads as hovering and not as dragging.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &move);
        b->hoverTimer().stop(); // keep hovering although the pointer is elsewhere
        b->RefreshButton();
        break;
    }
    case Look::Normal:
        break;
    }
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Returns a coloured cell with an empty layout; the caller adds the button through cell->layout().
// The button must also be created with the cell as its parent.
QWidget *containerCell(QWidget *parent)
{
    // The Container scheme takes its colours from the surface it sits on.
    auto *cell = new QWidget(parent);
    QPalette pal = cell->palette();
    pal.setColor(QPalette::Window, QColor(40, 120, 110));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 220));
    cell->setPalette(pal);
    // A plain child widget does not paint its Window colour unless this is set, and the cell would
    // look like the page around it.
    cell->setAutoFillBackground(true);
    auto *l = new QHBoxLayout(cell);
    // The margin leaves a rim of the cell's colour visible around the button for comparison.
    l->setContentsMargins(4, 4, 4, 4);
    return cell;
}

// Lays out one grid. Row 0 has headings and rows 1 to 9 have the types, with the name in column 0,
// the four schemes in columns 1 to 4 and the four looks in columns 5 to 8. The outline block
// starts at row 11.
QWidget *buildFaces(QWidget *form, FormHost &host)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const QStringList columns = {"System", "Custom", "ClassicGray", "Container", "disabled", "pressed", "focused",
                                 "hover"};
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(heading(columns[c], page), 0, c + 1);
    for (int type = 0; type <= 8; ++type) {
        const int row = type + 1;
        grid->addWidget(new QLabel(TypeNames[type], page), row, 0);
        for (int scheme = 1; scheme <= 4; ++scheme) {
            Sample s;
            s.type = type;
            s.scheme = scheme;
            const QString name = QStringLiteral("btnFace%1Scheme%2").arg(type).arg(scheme);
            // The button's parent is the cell here and the page in the other columns, since scheme
            // 4 depends on what the button sits on.
            if (scheme == 4) {
                QWidget *cell = containerCell(page);
                cell->layout()->addWidget(sample(cell, host, name, s));
                grid->addWidget(cell, row, scheme);
            } else {
                grid->addWidget(sample(page, host, name, s), row, scheme);
            }
        }
        const Look looks[] = {Look::Disabled, Look::Pressed, Look::Focused, Look::Hover};
        for (int i = 0; i < 4; ++i) {
            Sample s;
            s.type = type;
            // Scheme 2 makes sample() apply customColours, which includes a mouse-over colour for
            // the hover column.
            s.scheme = 2;
            s.look = looks[i];
            // Continues after the scheme columns: i = 0 puts disabled in column 5 and i = 3 puts
            // hover in column 8, matching the headings from row 0.
            grid->addWidget(sample(page, host, QStringLiteral("btnFace%1Look%2").arg(type).arg(i), s), row, 5 + i);
        }
    }
    // The nine types end at row 9 and row 10 stays empty as a gap.
    const int first = 11;
    grid->addWidget(heading("Outlines", page), first, 0);
    const QStringList lookNames = {"enabled", "disabled", "pressed", "focused", "hover"};
    for (int c = 0; c < lookNames.size(); ++c)
        grid->addWidget(heading(lookNames[c], page), first, c + 1);
    int row = first + 1;
    // Three types with four styles give twelve rows, 12 to 23, so row is 24 after the loops.
    for (int type : {1, 3, 8}) {
        for (int style = 0; style <= 3; ++style) {
            grid->addWidget(new QLabel(QStringLiteral("%1, %2").arg(TypeNames[type], StyleNames[style]), page), row, 0);
            for (int i = 0; i < 5; ++i) {
                Sample s;
                s.type = type;
                s.style = style;
                s.scheme = type == 1 ? 1 : 2;
                // The column number is the look; see the order of Look.
                s.look = static_cast<Look>(i);
                s.caption = QStringLiteral("Outline");
                grid->addWidget(sample(page, host, QStringLiteral("btnOutline%1Style%2Look%3").arg(type).arg(style).arg(i), s),
                                row, i + 1);
            }
            ++row;
        }
    }
    // Column 9 and the row after the last outline hold no widgets. They take up the spare space,
    // so the fixed-size buttons stay close together at the top left.
    grid->setColumnStretch(9, 1);
    grid->setRowStretch(row, 1);
    Q_UNUSED(form)
    return page;
}

// Draws a 32 by 32 icon on a transparent ground: 0 a red circle, 1 a green rounded square, 2 a
// blue triangle, 3 a yellow star. Higher numbers wrap round, so 5 gives the square again. kind
// must not be negative, because % keeps the sign and would index before the array.
QImage iconPicture(int kind)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(220, 60, 50), QColor(40, 150, 70), QColor(50, 90, 200), QColor(230, 170, 20)};
    p.setBrush(colours[kind % 4]);
    p.setPen(QPen(Qt::black, 1.5));
    switch (kind % 4) {
    case 0: p.drawEllipse(QRectF(3, 3, 26, 26)); break;
    case 1: p.drawRoundedRect(QRectF(4, 4, 24, 24), 5, 5); break;
    case 2: {
        QPainterPath path;
        path.moveTo(16, 2);
        path.lineTo(30, 29);
        path.lineTo(2, 29);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    default: {
        QPolygonF star;
        // Ten corners 36 degrees apart, alternating between radius 14.5 for the tips and 6.5 for
        // the notches. The angle starts at minus 90 degrees, which is straight up as y grows
        // downwards, so the first tip is at (16, 2.5).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 6.5 : 14.5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(16 + r * std::cos(a), 17 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    }
    return image;
}

// Fills two grids side by side: orientations and caption styles on the left, icons and wrapping on
// the right. row is a running position that headings advance through row++, and it is reset to 0
// for the right grid. Settings made on a button after sample() returns still happen before the
// host goes to run mode.
QWidget *buildCaptions(QWidget *form, FormHost &host)
{
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    auto *left = new QGridLayout;
    auto *right = new QGridLayout;
    for (QGridLayout *g : {left, right}) {
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(8);
        columns->addLayout(g);
    }
    columns->addStretch();

    int row = 0;
    left->addWidget(heading("Orientation and alignment", page), row++, 0, 1, 4);
    const char *const orientNames[] = {"horizontal", "up", "down"};
    const char *const alignNames[] = {"left", "centre", "right"};
    for (int o = 0; o <= 2; ++o) {
        left->addWidget(new QLabel(orientNames[o], page), row, 0);
        for (int a = 0; a <= 2; ++a) {
            Sample s;
            s.type = 1;
            s.caption = QStringLiteral("&Align %1").arg(alignNames[a]);
            // A turned caption needs a tall button, so width and height change places for
            // orientations 1 and 2.
            s.size = o == 0 ? QSize(120, 34) : QSize(34, 120);
            TarnixButton *b = sample(page, host, QStringLiteral("btnOrient%1Align%2").arg(o).arg(a), s);
            b->setAlignment(a);
            b->setCaptionOrientation(o);
            left->addWidget(b, row, a + 1, Qt::AlignLeft);
        }
        ++row;
    }
    left->addWidget(heading("Caption styles (Custom colours)", page), row++, 0, 1, 4);
    const char *const styleNames[] = {"Plain", "Embossed", "Engraved", "Shadowed"};
    for (int cs = 0; cs <= 3; ++cs) {
        Sample s;
        s.type = cs == 0 ? 2 : 5;
        s.scheme = 2;
        s.caption = QString::fromLatin1(styleNames[cs]);
        s.size = QSize(120, 34);
        TarnixButton *b = sample(page, host, QStringLiteral("btnCaptionStyle%1").arg(cs), s);
        // These replace the colours sample() has just set for scheme 2, so they must come after
        // that call.
        b->setBackColor(ColorRefs::rgb(150, 160, 175));
        b->setForeColor(ColorRefs::rgb(30, 40, 60));
        b->setEmbossEngraveShadow(ColorRefs::rgb(255, 255, 255));
        b->setEmbossEngraveMid(ColorRefs::rgb(90, 100, 115));
        b->setCaptionStyle(cs);
        QFont f("Liberation Sans", 12);
        f.setBold(true);
        b->setFontProperty(f);
        // Places the four styles two by two: cs 0 and 1 in columns 1 and 2 of this row, cs 2 and 3
        // in the same columns one row down. The later row += 2 steps over both rows.
        left->addWidget(b, row + cs / 2, 1 + (cs % 2) * 1, Qt::AlignLeft);
    }
    row += 2;
    left->setRowStretch(row, 1);

    row = 0;
    right->addWidget(heading("Icons: before, after; left, centre, right", page), row++, 0, 1, 3);
    for (int before = 0; before <= 1; ++before) {
        for (int a = 0; a <= 2; ++a) {
            Sample s;
            s.type = 2;
            s.caption = QStringLiteral("&Save");
            s.size = QSize(110, 36);
            TarnixButton *b = sample(page, host, QStringLiteral("btnIcon%1Align%2").arg(before).arg(a), s);
            // Must match the object name that buildButtons gives the image list on the same host.
            b->setImageListName(QStringLiteral("imlGallery"));
            // The icon is chosen by a number passed as text, here "1" to "3" for the three
            // alignments.
            b->setImageListIcon(QString::number(a + 1));
            b->setAlignment(a);
            b->setIconAlignmentValue(before);
            right->addWidget(b, row, a, Qt::AlignLeft);
        }
        ++row;
    }
    right->addWidget(heading("Icon only, disabled, vertical", page), row++, 0, 1, 3);
    {
        Sample s;
        s.caption = QString();
        s.size = QSize(50, 40);
        TarnixButton *b = sample(page, host, "btnIconOnly", s);
        b->setImageListName("imlGallery");
        b->setIconSize(3);
        b->setImageListIcon("4");
        right->addWidget(b, row, 0, Qt::AlignLeft | Qt::AlignTop);
        Sample d;
        d.type = 3;
        d.scheme = 2;
        d.caption = QStringLiteral("Disabled");
        // Only noted here; the button is disabled later by applyLook, after its icon and colours
        // are in place.
        d.look = Look::Disabled;
        d.size = QSize(110, 36);
        TarnixButton *g = sample(page, host, "btnIconDisabled", d);
        g->setBackColor(ColorRefs::rgb(170, 190, 215));
        g->setForeColor(0);
        g->setImageListName("imlGallery");
        g->setImageListIcon("2");
        right->addWidget(g, row, 1, Qt::AlignLeft | Qt::AlignTop);
        Sample v;
        v.type = 8;
        v.caption = QStringLiteral("Upward");
        v.size = QSize(40, 120);
        TarnixButton *u = sample(page, host, "btnIconVertical", v);
        u->setImageListName("imlGallery");
        u->setImageListIcon("3");
        u->setCaptionOrientation(1);
        right->addWidget(u, row, 2, Qt::AlignLeft);
    }
    ++row;
    right->addWidget(heading("Wrapping and shortening", page), row++, 0, 1, 3);
    const char *const wraps[] = {"Two words", "Three short words here", "Supercalifragilistic", "Extraordinarily long words"};
    for (int i = 0; i < 4; ++i) {
        Sample s;
        s.type = 4;
        s.caption = QString::fromLatin1(wraps[i]);
        s.size = QSize(80, 44);
        // Three across, then a new row: i = 3 lands in column 0 of the next row, which is why row
        // moves on by 2 afterwards.
        right->addWidget(sample(page, host, QStringLiteral("btnWrap%1").arg(i), s), row + i / 3, i % 3, Qt::AlignLeft);
    }
    row += 2;
    right->setRowStretch(row, 1);
    Q_UNUSED(form)
    return page;
}

// Makes buttons that react to the user and connects their signals to the text box. They go on the
// gallery's host, so the property panel and the design mode apply to them, unlike the samples.
QWidget *buildTryIt(QWidget *form, FormHost &host)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Click, hover, Tab between them, use the arrow keys, the space bar and Alt with the "
                                 "underlined letter (switch the gallery to run mode first).",
                                 page));
    auto *row = new QHBoxLayout;
    auto *log = new QPlainTextEdit(page);
    log->setObjectName("txtButtonEvents");
    log->setReadOnly(true);
    // Past 200 lines the text box drops its oldest ones, so long use does not make it grow without
    // end.
    log->setMaximumBlockCount(200);
    const struct {
        const char *name;
        const char *caption;
        int type;
        int style;
    } buttons[] = {
        {"cmdOpen", "&Open", 2, 0},     {"cmdSave", "&Save", 3, 0},    {"cmdPrint", "&Print", 8, 0},
        {"cmdNext", "&Next", 1, 1},     {"cmdHover", "&Hover me", 7, 0}, {"cmdExit", "E&xit", 4, 0},
    };
    for (const auto &d : buttons) {
        auto *b = new TarnixButton(page);
        b->setObjectName(d.name);
        b->setFixedSize(120, 34);
        host.addControl(b);
        b->setButtonType(d.type);
        b->setButtonStyle(d.style);
        b->setCaption(d.caption);
        const QString name = d.name;
        // Captures by value, because the handlers run long after this loop pass has ended. The log
        // and the connections' context object are tied to page, so the handlers stop with it.
        auto say = [log, name](const QString &what) { log->appendPlainText(name + QStringLiteral(": ") + what); };
        QObject::connect(b, &TarnixButton::Click, page, [say] { say("Click"); });
        // The arguments arrive as references that a handler could write to; the handlers here just
        // read them.
        QObject::connect(b, &TarnixButton::MouseDown, page,
                         [say](qint16 &btn, qint16 &, float &, float &) { say(QStringLiteral("MouseDown %1").arg(btn)); });
        QObject::connect(b, &TarnixButton::MouseUp, page,
                         [say](qint16 &btn, qint16 &, float &, float &) { say(QStringLiteral("MouseUp %1").arg(btn)); });
        QObject::connect(b, &TarnixButton::KeyDown, page,
                         [say](qint16 &key, qint16 &) { say(QStringLiteral("KeyDown %1").arg(key)); });
        QObject::connect(b, &TarnixButton::KeyUp, page,
                         [say](qint16 &key, qint16 &) { say(QStringLiteral("KeyUp %1").arg(key)); });
        QObject::connect(b, &TarnixButton::MouseOut, page, [say] { say("MouseOut"); });
        row->addWidget(b);
    }
    row->addStretch();
    layout->addLayout(row);
    log->setMaximumHeight(260);
    layout->addWidget(log);
    layout->addStretch();
    Q_UNUSED(form)
    return page;
}

// The image list is made and hosted before the tabs whose buttons name it. The tabs come next,
// then run mode, then the looks.
void buildButtons(QWidget *form, FormHost &host)
{
    auto *samples = new SampleHost(form);
    auto *images = new ImageList(form);
    images->setObjectName("imlGallery");
    images->hide();
    // Hosted with the samples and not on the gallery's host, so the buttons that refer to it share
    // its host.
    samples->host.addControl(images);
    for (int i = 0; i < 4; ++i)
        images->addImage(iconPicture(i), QStringLiteral("icon%1").arg(i + 1), PictureKind::Icon);

    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(form);
    tabs->setObjectName("tabButtons");
    // Wraps a page that may be larger than the window. The page is created without a parent and
    // setWidget takes ownership of it. GalleryWindow searches for these scroll areas to measure
    // and photograph the whole page.
    auto scrolled = [form](QWidget *w) {
        auto *area = new QScrollArea(form);
        area->setWidget(w);
        area->setWidgetResizable(true);
        return area;
    };
    tabs->addTab(scrolled(buildFaces(form, samples->host)), "Faces");
    tabs->addTab(scrolled(buildCaptions(form, samples->host)), "Captions");
    tabs->addTab(buildTryIt(form, host), "Try it");
    layout->addWidget(tabs);

    // applyLook imitates a user, so the buttons must already be running when it is called.
    samples->host.setUserMode(UserMode::RunMode);
    // The image list is among these controls too; the cast gives null for it and it is skipped.
    for (HostedControl *control : samples->host.controls())
        if (auto *b = qobject_cast<TarnixButton *>(control))
            applyLook(b);
}

} // namespace

// Returns a description and creates no widgets; those appear when the gallery window calls build
// with a form.
GalleryPage buttonsPage()
{
    GalleryPage page;
    page.title = QStringLiteral("Buttons");
    page.build = buildButtons;
    page.screenshotStates = [] { return QStringList{"faces", "captions", "try"}; };
    page.applyState = [](QWidget *form, const QString &state) {
        auto *tabs = form->findChild<QTabWidget *>("tabButtons");
        if (!tabs)
            return;
        // "captions" shows tab 1 and "try" tab 2; "faces" and unknown names show tab 0. The
        // numbers follow the addTab order in buildButtons.
        tabs->setCurrentIndex(state == "captions" ? 1 : state == "try" ? 2 : 0);
    };
    return page;
}
