#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// What the fingerprint reader link and its verification chain need of the
// kiosk screen. The screen implements it; the chain sees nothing else of it.
class FingerprintHost
{
public:
    virtual ~FingerprintHost() = default;
    // The text of the employee-number box as it stands (blanks included).
    virtual QString employeeNumberText() const = 0;
    // The status line's caption.
    virtual QString statusCaption() const = 0;
    // The status line on red with this caption (reader events and refusals).
    virtual void showAlert(const QString &caption) = 0;
    // The captured fingerprint's picture; a null image removes it.
    virtual void setFingerprintPicture(const QImage &picture) = 0;
    // The fingerprint picture box's size in pixels.
    virtual QSize fingerprintPictureSize() const = 0;
    // A finger matched the registered fingerprints of VerifiedNumber (the box's
    // number when the verification began): validate and record, for that
    // employee only; a box that no longer holds it saves nothing.
    virtual void ProcessVerified(const QString &VerifiedNumber) = 0;
    // Lets the window's pending events run once (between stored templates).
    virtual void letPendingEventsRun() = 0;
    // The window that subscribes to the reader.
    virtual QWidget *subscriberWindow() = 0;
    // The reader's state for the kiosk's heartbeat ("connected", "disconnected", "none" and the
    // device's name); reported in the background, never shown.
    virtual void readerStateChanged(const QString &state, const QString &device)
    {
        (void)state;
        (void)device;
    }
    // A finger the kiosk refused for the number typed (reason: "finger not matched", "reader
    // fault" or "database fault"); recorded in the background.
    virtual void fingerRefused(const QString &empNum, const QString &reason)
    {
        (void)empNum;
        (void)reason;
    }
};
