// The Designer plugin as Designer sees it, without a form editor: the collection, each
// control's widget box entry, and the widget it creates.
#include <QDomDocument>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QVariant>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Loads the plugin once for the whole suite and shares it between the tests, which look up a
// control's Designer entry by class name through widget().
class DesignerPluginTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // DTR_DESIGNER_PLUGIN has to be defined as a string literal when this is compiled.
        loader = new QPluginLoader(QStringLiteral(DTR_DESIGNER_PLUGIN));
        // The cast gives null both when the plugin can't be loaded and when its root object isn't
        // a widget collection. A fatal check in this function would not say which test needs it,
        // so each test asserts on the collection before using it.
        collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(loader->instance());
    }

    // Needs a loaded collection. Gives null for a name the plugin doesn't offer; the entry stays
    // owned by the plugin, so callers must not delete it.
    static QDesignerCustomWidgetInterface *widget(const QString &name)
    {
        for (QDesignerCustomWidgetInterface *w : collection->customWidgets()) {
            if (w->name() == name)
                return w;
        }
        return nullptr;
    }

    static inline QPluginLoader *loader = nullptr;
    static inline QDesignerCustomWidgetCollectionInterface *collection = nullptr;
};

} // namespace

TEST_F(DesignerPluginTest, CollectionListsBothControlsInOneGroupWithIconsAndHeaders)
{
    // The loader's error text is added to the failure, since a null collection alone doesn't tell
    // why loading failed.
    ASSERT_NE(collection, nullptr) << loader->errorString().toStdString();
    ASSERT_EQ(collection->customWidgets().size(), 2);
    const std::map<QString, QString> headers = {{"stClock", "stClock.h"}, {"TarnixButton", "TarnixButton.h"}};
    for (const auto &[name, header] : headers) {
        QDesignerCustomWidgetInterface *w = widget(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(w->includeFile(), header);
        // Compared with the first entry's group, so the test demands one common group without
        // fixing its name.
        EXPECT_EQ(w->group(), collection->customWidgets().first()->group());
        EXPECT_FALSE(w->group().isEmpty());
        EXPECT_FALSE(w->icon().isNull());
        EXPECT_FALSE(w->toolTip().isEmpty());
        EXPECT_FALSE(w->isContainer());
    }
}

// Parses the XML that Designer would read and collects its tooltip elements by property name. A
// property without an entry comes out of the map as an empty string, so the comparison fails
// instead of crashing.
TEST_F(DesignerPluginTest, WidgetBoxEntryCarriesEachPropertysHelpAsToolTip)
{
    ASSERT_NE(collection, nullptr);
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(widget("TarnixButton")->domXml()));
    std::map<QString, QString> tips;
    const QDomNodeList nodes = dom.elementsByTagName("tooltip");
    for (int i = 0; i < nodes.size(); ++i)
        tips[nodes.at(i).toElement().attribute("name")] = nodes.at(i).toElement().text();
    EXPECT_EQ(tips["Caption"], "Button Caption");
    // Trailing blanks are part of the published text.
    EXPECT_EQ(tips["MouseOver"], "Font color when mouse hovers over a button. CustomColor Scheme must be applied. ");
    EXPECT_EQ(dom.documentElement().firstChildElement("widget").attribute("class"), "TarnixButton");

    ASSERT_TRUE(dom.setContent(widget("stClock")->domXml()));
    // At least eight, one for each property the clock stores.
    EXPECT_GT(dom.elementsByTagName("tooltip").size(), 7);
}

TEST_F(DesignerPluginTest, EachCreatesItsWidgetWithTheDefaults)
{
    ASSERT_NE(collection, nullptr);
    struct Case
    {
        const char *control;
        const char *property;
        QVariant value;
    };
    const Case cases[] = {
        {"stClock", "ClockTime", QString("00:00:00")},
        {"stClock", "ShowTime", true},
        {"stClock", "SecondHand", true},
        {"stClock", "ViewHand", 0},
        {"stClock", "HourLabels", true},
        {"stClock", "MinuteLabels", false},
        {"TarnixButton", "ButtonType", 2},
        {"TarnixButton", "ColorScheme", 1},
        {"TarnixButton", "Alignment", 1},
        {"TarnixButton", "IconSize", 2},
        {"TarnixButton", "ShowFocus", true},
        {"TarnixButton", "Enabled", true},
        {"TarnixButton", "ImageListName", QString("(None)")},
    };
    for (const Case &c : cases) {
        // Created without a parent, so the test owns the widget and unique_ptr deletes it at the
        // end of each round.
        std::unique_ptr<QWidget> created(widget(c.control)->createWidget(nullptr));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(QString::fromLatin1(created->metaObject()->className()), c.control);
        const QVariant value = created->property(c.property);
        // An enumeration property comes back as a variant of the enumeration's own type, not int,
        // so number cases are compared through toInt. The others must match in type and value.
        if (c.value.typeId() == QMetaType::Int)
            EXPECT_EQ(value.toInt(), c.value.toInt()) << c.control << "." << c.property;
        else
            EXPECT_EQ(value, c.value) << c.control << "." << c.property;
    }
}

// Designer picks its editor from the property's meta type: a list of names for an enumeration, the
// colour and font editors for QColor and QFont. A property declared as plain int would lose its
// named choices.
TEST_F(DesignerPluginTest, EnumerationsAndColoursHaveTheirOwnEditorsTypes)
{
    ASSERT_NE(collection, nullptr);
    std::unique_ptr<QWidget> button(widget("TarnixButton")->createWidget(nullptr));
    const QMetaObject *meta = button->metaObject();
    for (const char *name : {"ButtonType", "ButtonStyle", "ColorScheme", "CaptionStyle", "CaptionOrientation",
                             "Alignment", "IconAlignmentValue"})
        EXPECT_TRUE(meta->property(meta->indexOfProperty(name)).isEnumType()) << name;
    EXPECT_EQ(meta->property(meta->indexOfProperty("BackColor")).typeId(), QMetaType::QColor);
    EXPECT_EQ(meta->property(meta->indexOfProperty("Font")).typeId(), QMetaType::QFont);
    const QMetaEnum types = meta->property(meta->indexOfProperty("ButtonType")).enumerator();
    // Ties the number to its key, as forms show the key while the value is what the control works
    // with.
    EXPECT_STREQ(types.valueToKey(8), "Rounded");

    std::unique_ptr<QWidget> clock(widget("stClock")->createWidget(nullptr));
    const QMetaProperty hands = clock->metaObject()->property(clock->metaObject()->indexOfProperty("ViewHand"));
    EXPECT_TRUE(hands.isEnumType());
}
