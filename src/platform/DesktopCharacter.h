/*
 * Turns the character interface into requests on a window that each object owns. Showing, speaking
 * and hiding join that window's queue and play later from the event loop, while position and voice
 * go straight to the window.
 */
#pragma once

#include "platform/CharacterWindow.h"
#include "platform/SpeakingCharacter.h"

#include <memory>

// A loaded character: the SpeakingCharacter requests onto its own window.
class DesktopCharacter : public SpeakingCharacter
{
public:
    explicit DesktopCharacter(const CharacterLook &look) : m_window(std::make_unique<CharacterWindow>(look)) {}

    void setLanguageID(int languageId) override { m_window->setVoice(EspeakVoice::voiceForLanguage(languageId)); }
    void moveTo(int x, int y) override { m_window->moveFigureTo(x, y); }
    Status show() override
    {
        // Success means the request was queued, not that the figure is visible yet.
        m_window->requestShow();
        return Status::success();
    }
    Status speak(const QString &text) override
    {
        m_window->requestSpeak(text);
        return Status::success();
    }
    Status hide() override
    {
        m_window->requestHide();
        return Status::success();
    }

    CharacterWindow &window() { return *m_window; }

private:
    std::unique_ptr<CharacterWindow> m_window;
};
