#pragma once

#include <QString>

// Saves a punch every 100 ms for the given seconds into the embedded file, through the save
// procedure as the kiosk does, and prints how long each save took (a save waits for another
// program's write lock up to the busy timeout, then fails). Returns the process's exit code.
int measurePunchWaits(const QString &path, int seconds);
