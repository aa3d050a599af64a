/*
 * Builds the kiosk's controls on a given form and offers the small operations that fill, empty,
 * focus and recolour them. The constructor creates each control at its designed position, notes
 * the form's direct children in a list, and at the end raises them in that list's reverse order,
 * so the list and not the order of creation decides what covers what. Colours are kept in each
 * control's own palette, and labels copy their parent's background when made, so a parent must be
 * coloured before its labels.
 */
#include "kiosk/KioskScreen.h"

#include "kiosk/SystemColours.h"
#include "platform/KioskFonts.h"

#include <QList>

namespace {

// A direct child of the form, as the stacking passes at the end of the constructor need it.
// Controls inside a frame or panel are not listed, because raising a widget only moves it among
// its siblings.
struct Placed
{
    QWidget *control;
    bool windowed;   // text boxes, frames, panels and grids lie above labels and images
};

// Takes design units and converts them to pixels here, so callers never mix the two. The position
// counts from the parent's corner, not from the form's.
void place(QWidget *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(KioskScreen::px(left), KioskScreen::px(top), KioskScreen::px(width),
                         KioskScreen::px(height));
}

// Made without a border unless asked for. The background is filled explicitly, since a plain
// QFrame would otherwise let its parent show through.
QFrame *frame(QWidget *parent, const char *name, int left, int top, int width, int height, bool border = false)
{
    auto *f = new QFrame(parent);
    place(f, name, left, top, width, height);
    f->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    f->setAutoFillBackground(true);
    KioskScreen::setBackColor(f, SystemColours::buttonFace());
    return f;
}

// An opaque label takes the background its parent has at this moment; recolouring the parent later
// does not reach it. With opaque false the label paints only its text, which the two overlapping
// clock labels need.
QLabel *label(QWidget *parent, const char *name, int left, int top, int width, int height, const QString &text,
              const QFont &font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop, bool opaque = true)
{
    auto *l = new QLabel(text, parent);
    place(l, name, left, top, width, height);
    l->setFont(font);
    l->setAlignment(alignment);
    // A framed QLabel otherwise indents its text from the aligned edge by half an
    // "x" (19 pixels down for the 42 pt transaction caption); the designed labels have none.
    l->setIndent(0);
    l->setAutoFillBackground(opaque);
    if (opaque)
        KioskScreen::setBackColor(l, KioskScreen::backColor(parent));
    KioskScreen::setForeColor(l, QColor(0, 0, 0));
    return l;
}

// Styles a box the caller has already made, so that the plain boxes and the NumberTextBox get the
// same look. The same pointer comes back.
QLineEdit *textBox(QLineEdit *box, const char *name, int left, int top, int width, int height, bool readOnly)
{
    place(box, name, left, top, width, height);
    box->setFont(KioskFonts::font(QStringLiteral("MS Sans Serif"), 13.5));
    box->setReadOnly(readOnly);
    KioskScreen::setForeColor(box, QColor(0, 0, 128));
    KioskScreen::setBackColor(box, QColor(242, 240, 255));
    return box;
}

} // namespace

KioskScreen::KioskScreen(QWidget *form)
{
    const QFont tahoma12 = KioskFonts::font(QStringLiteral("Tahoma"), 12);
    const QFont tahoma12Bold = KioskFonts::font(QStringLiteral("Tahoma"), 12, true);
    QList<Placed> order;   // from the top of the stacking order to the bottom

    auto *bar = frame(form, "Frame5(2)", 7320, 2400, 7995, 285);
    setBackColor(bar, SystemColours::highlight());
    m_frame5.insert(2, bar);
    order.append({bar, true});

    picLogs = new PicturePanel(form);
    place(picLogs, "picLogs", 120, 10680, 6735, 7215);
    picLogs->setAutoFillBackground(true);
    setBackColor(picLogs, SystemColours::buttonFace());
    picLogs->hide();
    order.append({picLogs, true});
    // A child of the panel, so showing or hiding picLogs takes the grid with it.
    mshLogs = new FlexGrid(picLogs);
    place(mshLogs, "mshLogs", 0, 0, 6720, 7215);
    mshLogs->setGridFont(tahoma12, tahoma12Bold);

    picInfo = new PicturePanel(form);
    place(picInfo, "picInfo", 4920, 2895, 10365, 3855);
    picInfo->setAutoFillBackground(true);
    setBackColor(picInfo, SystemColours::buttonFace());
    picInfo->hide();
    // Listed before mshList, so the panel covers the grid when shown: it spans 2895 to 6750
    // downwards, within the grid's 2790 to 6795.
    order.append({picInfo, true});
    txtInfo = new InfoTextBox(picInfo);
    place(txtInfo, "txtInfo", 0, 0, 10245, 3705);
    txtInfo->setFont(KioskFonts::font(QStringLiteral("Tahoma"), 30, true));
    txtInfo->setText(QStringLiteral("Text1"));
    setForeColor(txtInfo, QColor(255, 0, 0));
    setBackColor(txtInfo, SystemColours::buttonFace());

    Frame3 = frame(form, "Frame3", 4830, 285, 2475, 2475);
    order.append({Frame3, true});
    lblImageNotFound = label(Frame3, "lblImageNotFound", 360, 1080, 1875, 615, QStringLiteral("Image not found"),
                             KioskFonts::font(QStringLiteral("Verdana"), 9.75, true));
    lblImageNotFound->setWordWrap(true);
    // Stays hidden until showEmployee gets a null photo.
    lblImageNotFound->hide();
    imgPhoto = new ImageBox(Frame3);
    place(imgPhoto, "imgPhoto", 135, 225, 2220, 2115);
    // The picture box was made after the label and would cover it without this.
    lblImageNotFound->raise();

    Frame1 = frame(form, "Frame1", 7365, 285, 7905, 2040);
    order.append({Frame1, true});
    const QFont verdana1275 = KioskFonts::font(QStringLiteral("Verdana"), 12.75);
    m_label1.insert(2, label(Frame1, "Label1(2)", 180, 1305, 2325, 420, QStringLiteral("Department :"), verdana1275));
    m_label1.insert(1, label(Frame1, "Label1(1)", 180, 810, 2670, 420, QStringLiteral("Employee Name :"), verdana1275));
    m_label1.insert(0, label(Frame1, "Label1(0)", 180, 270, 2490, 420, QStringLiteral("Employee # :"), verdana1275));
    // The text boxes lie above the labels; the last one made is on top.
    auto *department = textBox(new QLineEdit(Frame1), "lblFileValue(2)", 2685, 1305, 4995, 480, true);
    auto *name = textBox(new QLineEdit(Frame1), "lblFileValue(1)", 2685, 765, 4995, 480, true);
    auto *number = new NumberTextBox(0, Frame1);
    textBox(number, "txtFileValue(0)", 2700, 240, 1605, 480, false);
    // Limits what can be typed to ten characters.
    number->setMaxLength(10);
    for (QLineEdit *box : {department, name})
        box->setFocusPolicy(Qt::ClickFocus);   // not tab stops; a click still takes the focus
    // The keys are the indexes callers pass to the accessors: 1 is the name, 2 the department, and
    // the number box is 0 in a map of its own.
    m_lblFileValue.insert(2, department);
    m_lblFileValue.insert(1, name);
    m_txtFileValue.insert(0, number);
    for (QWidget *w : {static_cast<QWidget *>(department), static_cast<QWidget *>(name),
                       static_cast<QWidget *>(number)})
        w->raise();

    Frame6 = frame(form, "Frame6", 1680, 5640, 1815, 1875);
    order.append({Frame6, true});
    imgFingerPrint = new ImageBox(Frame6);
    place(imgFingerPrint, "imgFingerPrint", 120, 90, 1575, 1725);

    Frame2 = frame(form, "Frame2", 600, 4110, 3945, 1455);
    order.append({Frame2, true});
    lblTransType = label(Frame2, "lblTransType", 120, 210, 3690, 1110, QStringLiteral("VERIFY"),
                         KioskFonts::font(QStringLiteral("Verdana"), 42, true), Qt::AlignHCenter | Qt::AlignTop);
    lblTransType->setFrameShape(QFrame::Box);
    setForeColor(lblTransType, QColor(0, 128, 0));

    auto *dateBar = frame(form, "Frame5(1)", 4800, 6840, 10515, 645, true);
    setBackColor(dateBar, SystemColours::highlight());
    m_frame5.insert(1, dateBar);
    order.append({dateBar, true});
    lblDateToday = label(dateBar, "lblDateToday", 0, 120, 10710, 435, QStringLiteral("Date Today"),
                         KioskFonts::font(QStringLiteral("Verdana"), 15.75, true), Qt::AlignHCenter | Qt::AlignTop);
    // Replaces the highlight colour copied from the bar. The label covers 120 to 555 of the bar's
    // height of 645, so the bar stays visible as a strip above and below it.
    setBackColor(lblDateToday, SystemColours::highlightText());
    setForeColor(lblDateToday, QColor(0, 0, 0));

    mshList = new FlexGrid(form);
    place(mshList, "mshList", 4830, 2790, 10500, 4005);
    mshList->setGridFont(tahoma12, tahoma12Bold);
    // The designed widths fill the grid to within a few pixels (more with the
    // vertical scroll bar): the last column is cut at the edge instead of
    // offering a sideways scroll.
    mshList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    order.append({mshList, true});

    const QFont verdana18Bold = KioskFonts::font(QStringLiteral("Verdana"), 18, true);
    lblInfo = label(form, "lblInfo", 480, 10020, 14805, 525, QStringLiteral("Press / for TIME IN and * for TIME OUT."),
                    verdana18Bold, Qt::AlignHCenter | Qt::AlignTop);
    lblInfo->setFrameShape(QFrame::Box);
    setForeColor(lblInfo, SystemColours::windowText());
    setBackColor(lblInfo, SystemColours::window());
    // Listed before the clock labels to lie above them: the lower clock label reaches down to
    // 10095, past this one's top at 10020.
    order.append({lblInfo, false});

    const QFont clockFont = KioskFonts::font(QStringLiteral("Verdana"), 99.75, true);
    lblTimeToday = label(form, "lblTimeToday", 510, 7710, 14490, 2295, QStringLiteral("Time Today"), clockFont,
                         Qt::AlignRight | Qt::AlignTop, false);
    setForeColor(lblTimeToday, QColor(0, 64, 0));
    order.append({lblTimeToday, false});
    // Its right edge is at 15090 against 15000 for lblTimeToday, and its top is 90 units lower, so
    // the light copy looks like a shadow behind the dark digits. Both need the same text, font and
    // alignment for that.
    lblTimeToday2 = label(form, "lblTimeToday2", 480, 7800, 14610, 2295, QStringLiteral("Time Today"), clockFont,
                          Qt::AlignRight | Qt::AlignTop, false);
    setForeColor(lblTimeToday2, QColor(128, 255, 128));
    order.append({lblTimeToday2, false});

    // Bottom first, so that the first of the list ends on top; windowed
    // controls after all labels, so that they lie above every label.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (!it->windowed)
            it->control->raise();
    // Each raise puts a control above all its siblings, so this second pass lifts even the last
    // windowed control over the labels, and Frame5(2), first in the list, ends on top of
    // everything.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (it->windowed)
            it->control->raise();
}

// With selectAll the next character typed replaces the old number instead of being added to it.
void KioskScreen::focusNumber(bool selectAll)
{
    NumberTextBox *number = txtFileValue(0);
    if (selectAll)
        number->setSelection(0, int(number->text().size()));
    number->setFocus();
}

// Both branches set the picture and the "Image not found" label together, so a photo from the
// employee before never stays beside a new name.
void KioskScreen::showEmployee(const QString &name, const QString &department, const QImage &photo)
{
    lblFileValue(1)->setText(name);
    lblFileValue(2)->setText(department);
    if (photo.isNull()) {
        imgPhoto->clearPicture();
        lblImageNotFound->show();
    } else {
        lblImageNotFound->hide();
        imgPhoto->setPicture(photo);
    }
}

// Leaves the number box alone; a caller that wants it empty must clear it separately.
void KioskScreen::clearEmployee()
{
    lblFileValue(1)->setText(QString());
    lblFileValue(2)->setText(QString());
    imgPhoto->clearPicture();
    imgFingerPrint->clearPicture();
}

// The two labels form one clock and must be switched together, or the shadow would stay behind
// alone.
void KioskScreen::showClock(bool visible)
{
    lblTimeToday->setVisible(visible);
    lblTimeToday2->setVisible(visible);
}

// Labels draw with WindowText and text boxes with Text, so both are set and callers need not know
// the kind of control. Starting from the control's current palette keeps a background set earlier.
void KioskScreen::setForeColor(QWidget *control, const QColor &color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

// Window is the background of labels and frames, Base that of text boxes. On a label or frame the
// colour shows only while it fills its background.
void KioskScreen::setBackColor(QWidget *control, const QColor &color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

// Reads one of the two roles setForeColor writes, which is enough for controls coloured through
// it.
QColor KioskScreen::foreColor(const QWidget *control)
{
    return control->palette().color(QPalette::WindowText);
}

QColor KioskScreen::backColor(const QWidget *control)
{
    return control->palette().color(QPalette::Window);
}
