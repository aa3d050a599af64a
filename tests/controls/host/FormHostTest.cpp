/*
 * Tests the host that stands between a form and its controls. CounterControl, a minimal control
 * with one number, reports its changes to the host and records the ambient changes it hears back,
 * while RecordingMessageBoxes catches messages instead of opening boxes. The same fixture covers
 * look-up by name, the image list, and saving a form and loading it into another one.
 */
#include "controls/FormHost.h"
#include "controls/HostedControl.h"
#include "controls/ImageList.h"
#include "controls/MessageBoxes.h"
#include "controls/PropertyBag.h"
#include "controls/support/RecordingMessageBoxes.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The smallest hosted control: one stored number, a setter that notifies, and a record of
// the ambient changes it was told about.
class CounterControl : public HostedControl
{
public:
    using HostedControl::HostedControl;
    // Starts at -1, which is not the default, so a 0 shows that initProperties or a read has run.
    int value = -1;
    QStringList ambientNames;

    // Stores first and notifies after, so a listener that reads the control gets the new value.
    void setValue(int v)
    {
        value = v;
        notifyPropertyChanged("VALUE");
    }
    void warn(const QString &text) { showMessage(text, MessageIcon::Warning); }
    QWidget *lookUp(const QString &name) const { return findFormControl(name); }

    void initProperties() override { value = 0; }
    void readProperties(const PropertyBag &bag) override { value = bag.readInt("VALUE", 0); }
    // With 0 given as the default, a counter at 0 writes no key; readProperties uses the same
    // default, so the value still comes back as 0.
    void writeProperties(PropertyBag &bag) const override { bag.writeProperty("VALUE", value, 0); }
    void ambientChanged(const QString &name) override { ambientNames.append(name); }
};

class FormHostTest : public testing::Test
{
protected:
    // Names are set before addControl. Without a second argument addControl treats the control as
    // new and gives it its defaults; the file test passes false for controls that are to be
    // loaded.
    FormHostTest()
        : host(&form, boxes)
    {
        counter = new CounterControl(&form);
        counter->setObjectName("Counter1");
        images = new ImageList(&form);
        images->setObjectName("ImageList1");
        host.addControl(counter);
        host.addControl(images);
    }

    // The order matters: the host is built from form and boxes, so both must be declared before
    // it. On destruction the host goes first, and the form last, taking its child controls with
    // it.
    QWidget form;
    RecordingMessageBoxes boxes;
    FormHost host;
    CounterControl *counter;
    ImageList *images;
};

QImage filled(QRgb colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST_F(FormHostTest, NewInstanceGetsDefaultsAndAmbientValuesFromTheForm)
{
    EXPECT_EQ(counter->value, 0);
    EXPECT_EQ(counter->host(), &host);
    EXPECT_EQ(counter->userMode(), UserMode::DesignMode);
    EXPECT_EQ(counter->ambientDisplayName(), "Counter1");
    form.setFont(QFont("Arial", 11));
    EXPECT_EQ(counter->ambientFont().family(), "Arial");
    // Until the host has a font of its own the ambient font follows the form's; after that the
    // host's wins. Only the host's change is told to the controls, hence the single "Font" below.
    host.setFont(QFont("Times New Roman", 9));
    EXPECT_EQ(counter->ambientFont().family(), "Times New Roman");
    EXPECT_EQ(counter->ambientNames, QStringList({"Font"}));
}

// One setter call must reach listeners on the host and on the control, once each and with the same
// key. Adding the controls in the fixture did not mark the form as changed.
TEST_F(FormHostTest, SetterNotificationReachesHostAndMarksTheFormChanged)
{
    QSignalSpy hostSpy(&host, &FormHost::controlPropertyChanged);
    QSignalSpy controlSpy(counter, &HostedControl::propertyChanged);
    EXPECT_FALSE(host.isDirty());
    counter->setValue(4);
    ASSERT_EQ(hostSpy.size(), 1);
    EXPECT_EQ(hostSpy[0][0].value<HostedControl *>(), counter);
    EXPECT_EQ(hostSpy[0][1].toString(), "VALUE");
    ASSERT_EQ(controlSpy.size(), 1);
    EXPECT_EQ(controlSpy[0][0].toString(), "VALUE");
    EXPECT_TRUE(host.isDirty());
}

TEST_F(FormHostTest, UserModeChangeIsToldToEveryControlAndHidesTheImageList)
{
    // A child counts as visible only when its form is shown, so without this the check before the
    // switch would fail.
    form.show();
    EXPECT_TRUE(images->isVisible());
    host.setUserMode(UserMode::RunMode);
    EXPECT_EQ(counter->userMode(), UserMode::RunMode);
    EXPECT_EQ(counter->ambientNames, QStringList({"UserMode"}));
    EXPECT_FALSE(images->isVisible());
}

TEST_F(FormHostTest, FormControlsAreFoundByNameInAnyLetterCase)
{
    // The label is a plain widget that was never added to the host, yet the look-up finds it,
    // because it searches the form. An empty name and "(None)" find nothing.
    auto *label = new QLabel(&form);
    label->setObjectName("lblInfo");
    EXPECT_EQ(counter->lookUp("imagelist1"), images);
    EXPECT_EQ(counter->lookUp("IMAGELIST1")->objectName(), "ImageList1");
    EXPECT_EQ(counter->lookUp("LBLINFO"), label);
    EXPECT_EQ(counter->lookUp("(None)"), nullptr);
    EXPECT_EQ(counter->lookUp(""), nullptr);
}

TEST_F(FormHostTest, MessagesGoThroughTheHostsBoxesAndAreDroppedWithoutHost)
{
    counter->warn("Caution");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Caution");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(boxes.shown[0].title, "");

    // Without a host a control takes itself to be in run mode, and its message is dropped, so the
    // count of shown boxes stays at 1.
    CounterControl orphan;
    orphan.warn("nobody sees this");
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(orphan.userMode(), UserMode::RunMode);
}

// Indexes start at 1, so 0 and 4 both miss in a list of three. Keys are compared with their letter
// case, unlike control names. The second image has no key, and an empty key must not find it.
TEST_F(FormHostTest, ImageListLookUpByIndexAndKey)
{
    images->addImage(filled(qRgb(255, 0, 0)), "Red");
    images->addImage(filled(qRgb(0, 255, 0)), "", PictureKind::Icon);
    images->addImage(filled(qRgb(0, 0, 255)), "Blue");

    struct Case { const char *what; ImageListLookup lookup; ImageListStatus status; QString key; };
    const Case cases[] = {
        {"index 0", images->image(0), ImageListStatus::NoSuchImage, ""},
        {"first", images->image(1), ImageListStatus::Ok, "Red"},
        {"last", images->image(3), ImageListStatus::Ok, "Blue"},
        {"past the end", images->image(4), ImageListStatus::NoSuchImage, ""},
        {"key", images->image(QStringLiteral("Blue")), ImageListStatus::Ok, "Blue"},
        {"key in other case", images->image(QStringLiteral("blue")), ImageListStatus::NoSuchImage, ""},
        {"empty key", images->image(QString()), ImageListStatus::NoSuchImage, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.lookup.status, c.status) << c.what;
        EXPECT_EQ(c.lookup.image.key, c.key) << c.what;
    }
    EXPECT_EQ(images->image(2).image.kind, PictureKind::Icon);
    EXPECT_EQ(images->image(3).image.picture.pixel(0, 0), qRgb(0, 0, 255));

    // The images are still in the list, but index 1 and "Red", both found above, now answer
    // NotAvailable. Callers can thus tell a list out of reach from a wrong index.
    images->setAvailable(false);
    EXPECT_EQ(images->image(1).status, ImageListStatus::NotAvailable);
    EXPECT_EQ(images->image(QStringLiteral("Red")).status, ImageListStatus::NotAvailable);
}

TEST_F(FormHostTest, FormSavedToAFileLoadsBackIntoAnotherForm)
{
    images->addImage(filled(qRgb(10, 20, 30)), "Dark", PictureKind::Icon);
    counter->setValue(42);
    QTemporaryDir dir;
    const QString path = dir.filePath("form.json");
    QString error;
    ASSERT_TRUE(host.saveToFile(path, &error)) << error.toStdString();
    EXPECT_FALSE(host.isDirty());

    QWidget otherForm;
    RecordingMessageBoxes otherBoxes;
    FormHost other(&otherForm, otherBoxes);
    auto *otherCounter = new CounterControl(&otherForm);
    // Differs from the saved "Counter1" in letter case on purpose: stored controls are matched to
    // the form's without regard to case.
    otherCounter->setObjectName("counter1");
    auto *otherImages = new ImageList(&otherForm);
    otherImages->setObjectName("ImageList1");
    other.addControl(otherCounter, false);
    other.addControl(otherImages, false);
    ASSERT_TRUE(other.loadFromFile(path, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(otherCounter->value, 42);
    ASSERT_EQ(otherImages->count(), 1);
    EXPECT_EQ(otherImages->image(1).image.key, "Dark");
    EXPECT_EQ(otherImages->image(1).image.kind, PictureKind::Icon);
    EXPECT_EQ(otherImages->image(1).image.picture.pixel(3, 3), qRgb(10, 20, 30));
}

TEST_F(FormHostTest, BrokenFileLeavesTheFormAsItWas)
{
    counter->setValue(7);
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Well-formed JSON with a known control, but text stored under the int type. The whole file is
    // refused and the error names the key, so the counter keeps its 7 and the form stays marked as
    // changed.
    file.write("{\"format\":\"dtr-controls-form\",\"version\":1,\"controls\":[{\"name\":\"Counter1\","
               "\"properties\":[{\"key\":\"VALUE\",\"type\":\"int\",\"value\":\"x\"}]}]}");
    file.close();
    QString error;
    EXPECT_FALSE(host.loadFromFile(path, &error));
    EXPECT_TRUE(error.contains("VALUE"));
    EXPECT_EQ(counter->value, 7);
    EXPECT_TRUE(host.isDirty());
}

// The unknown control comes first in the list, so the test also shows that it doesn't stop the
// ones after it from being read.
TEST_F(FormHostTest, StoredControlsTheFormLacksAreNamed)
{
    StoredControl ghost{"Ghost", "stClock", {}};
    StoredControl known{"COUNTER1", "CounterControl", {}};
    known.properties.writeProperty("VALUE", 9);
    EXPECT_EQ(host.readForm({ghost, known}), QStringList({"Ghost"}));
    EXPECT_EQ(counter->value, 9);
}
