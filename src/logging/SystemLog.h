#pragma once

#include <QString>

// Sends every Qt message of the program to where a site reads it. Under systemd,
// standard error is the journal: each line then starts with its syslog priority
// ("<3>"), which the journal takes as the entry's priority, and names its category.
// Elsewhere the line reads "PROGRAM: CATEGORY: message" on standard error.
// Debian's Qt is built without its own journal backend, hence this handler.
void installSystemLog(const char *program);

// The line written for one message (without its line break); priority is the syslog
// level, category "default" is left out.
QString systemLogLine(const QString &program, bool toJournal, int priority, const char *category,
                      const QString &message);
