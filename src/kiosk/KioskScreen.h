#pragma once

#include "kiosk/ImageBox.h"
#include "kiosk/InfoTextBox.h"
#include "kiosk/NumberTextBox.h"
#include "kiosk/PicturePanel.h"
#include "platform/FlexGrid.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>

// The controls of the kiosk screen, made on the form with the designed kind,
// name, container, position and size (twips, 15 to a pixel), text, font,
// colours, stacking order and visibility. Every control carries its name as
// its object name ("txtFileValue(0)", "lblInfo", ...).
class KioskScreen
{
public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kClientWidth = 1057;   // 15855 twips
    static constexpr int kClientHeight = 741;   // 11115 twips
    static int px(int twips) { return qRound(double(twips) / kTwipsPerPixel); }

    explicit KioskScreen(QWidget *form);

    NumberTextBox *txtFileValue(int index) const { return m_txtFileValue.value(index); }
    QLineEdit *lblFileValue(int index) const { return m_lblFileValue.value(index); }
    QLabel *Label1(int index) const { return m_label1.value(index); }
    QFrame *Frame5(int index) const { return m_frame5.value(index); }

    PicturePanel *picLogs = nullptr;
    FlexGrid *mshLogs = nullptr;
    PicturePanel *picInfo = nullptr;
    InfoTextBox *txtInfo = nullptr;
    QFrame *Frame3 = nullptr;
    QLabel *lblImageNotFound = nullptr;
    ImageBox *imgPhoto = nullptr;
    QFrame *Frame1 = nullptr;
    QFrame *Frame6 = nullptr;
    ImageBox *imgFingerPrint = nullptr;
    QFrame *Frame2 = nullptr;
    QLabel *lblTransType = nullptr;
    QLabel *lblDateToday = nullptr;
    FlexGrid *mshList = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblTimeToday = nullptr;
    QLabel *lblTimeToday2 = nullptr;

    // What the punch in progress shows.
    // The number box takes the focus, with its whole text selected or not.
    void focusNumber(bool selectAll);
    // Name, department and photo; a null photo shows "Image not found".
    void showEmployee(const QString &name, const QString &department, const QImage &photo);
    // Name, department, photo and fingerprint emptied (the number stays).
    void clearEmployee();
    // Both copies of the large clock.
    void showClock(bool visible);

    // Colours as the classic controls name them: ForeColor (text), BackColor.
    static void setForeColor(QWidget *control, const QColor &color);
    static void setBackColor(QWidget *control, const QColor &color);
    static QColor foreColor(const QWidget *control);
    static QColor backColor(const QWidget *control);

private:
    QMap<int, NumberTextBox *> m_txtFileValue;
    QMap<int, QLineEdit *> m_lblFileValue;
    QMap<int, QLabel *> m_label1;
    QMap<int, QFrame *> m_frame5;
};
