#pragma once

// Whether a hosted control is being edited in a designer or runs in a finished program.
// Some setters only work while designing; the host decides which mode applies.
enum class UserMode {
    DesignMode,
    RunMode,
};
