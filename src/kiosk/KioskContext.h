#pragma once

#include "KioskScreen.h"
#include "KioskServices.h"
#include "KioskState.h"
#include "KioskTimers.h"
#include "KioskWorkflow.h"

// What every unit of the screen works on: the controls, the outside services,
// the form-level state, the timers and the cross-unit procedures.
struct KioskContext
{
    KioskScreen &screen;
    const KioskServices &services;
    KioskState &state;
    KioskTimers &timers;
    KioskWorkflow &workflow;
};
