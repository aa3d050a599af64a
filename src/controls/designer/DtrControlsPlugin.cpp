/*
 * Builds the two widget box entries once, in the constructor, and hands out that same list on
 * every request. Each entry carries a factory that creates the real control when it is called with
 * a parent widget.
 */
#include "controls/designer/DtrControlsPlugin.h"

#include "controls/button/TarnixButton.h"
#include "controls/clock/stClock.h"
#include "controls/designer/ControlWidgetPlugin.h"

namespace {

// XML for a widget's starting size at position 0,0; geometry(100, 30) gives width 100 and height
// 30. Its line breaks and indentation let further property elements be appended directly.
QString geometry(int width, int height)
{
    return QStringLiteral("  <property name=\"geometry\">\n   <rect><x>0</x><y>0</y><width>%1</width>"
                          "<height>%2</height></rect>\n  </property>\n")
        .arg(width)
        .arg(height);
}

} // namespace

DtrControlsPlugin::DtrControlsPlugin(QObject *parent)
    : QObject(parent)
{
    // The braces fill Description by position: class, header, tool tip, help text, initial
    // properties, factory. The first five are all strings, so swapping two of them, or reordering
    // the struct's fields, still compiles but mixes up the texts.
    m_widgets.append(new ControlWidgetPlugin(
        {QStringLiteral("stClock"), QStringLiteral("stClock.h"),
         QStringLiteral("Analog clock showing the time its ClockTime property holds"),
         QStringLiteral("A self-drawing analog clock. It has no timer: the program sets ClockTime. "
                        "Pressing or dragging near the centre sets the hour hand, farther out the minute hand."),
         geometry(120, 120), [](QWidget *formParent) -> HostedControl * { return new stClock(formParent); }},
        this));
    m_widgets.append(new ControlWidgetPlugin(
        {QStringLiteral("TarnixButton"), QStringLiteral("TarnixButton.h"),
         QStringLiteral("Styled push button: nine looks, four colour schemes, four outlines"),
         QStringLiteral("An owner-drawn push button with styled or vertical captions, an access key, an icon "
                        "and hover tracking. It raises Click, MouseDown, MouseUp, KeyDown, ... and MouseOut."),
         geometry(100, 30)
             + QStringLiteral("  <property name=\"Caption\">\n   <string>TarnixButton</string>\n  </property>\n"),
         [](QWidget *formParent) -> HostedControl * { return new TarnixButton(formParent); }},
        this));
}

QList<QDesignerCustomWidgetInterface *> DtrControlsPlugin::customWidgets() const
{
    return m_widgets;
}
