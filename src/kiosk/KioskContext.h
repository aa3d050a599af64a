#pragma once

#include "kiosk/KioskScreen.h"
#include "kiosk/KioskServices.h"
#include "kiosk/KioskState.h"
#include "kiosk/KioskTimers.h"
#include "kiosk/KioskWorkflow.h"
#include "kiosk/SiteRules.h"

// What every unit of the screen works on: the controls, the outside services,
// the site's rules, the form-level state, the timers and the cross-unit procedures.
struct KioskContext
{
    KioskScreen &screen;
    const KioskServices &services;
    const SiteRules &rules;
    KioskState &state;
    KioskTimers &timers;
    KioskWorkflow &workflow;

    // The repeat question and its panel change together.
    void askRepeatQuestion(const QString &text)
    {
        screen.txtInfo->setText(text);
        screen.picInfo->show();
        state.RepeatQuestionPending = true;
    }
    void dropRepeatQuestion()
    {
        screen.picInfo->hide();
        state.RepeatQuestionPending = false;
    }
    // The chosen transaction and its caption change together.
    void chooseTransaction(TransactionKind kind, const QString &caption)
    {
        state.Transaction = kind;
        screen.lblTransType->setText(caption);
    }
};
