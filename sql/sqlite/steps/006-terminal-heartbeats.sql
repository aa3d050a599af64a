-- description: terminal heartbeats (one row per terminal, updated in place) and refused punch attempts, with the procedures that write them
-- additive: yes

-- What each kiosk last reported of itself (the procedures' bodies are the embedded backend's).
-- Times are "yyyy-MM-dd HH:mm:ss" text, as in tbcHandPunch. ClockOffset: seconds the kiosk's clock
-- is ahead of this computer's, negative when behind.
CREATE TABLE tbcTerminalHeartbeat (
  ComputerName TEXT PRIMARY KEY NOT NULL COLLATE NOCASE,
  ProgramVersion TEXT NOT NULL,
  StartedAt TEXT NULL,
  ReaderState TEXT NOT NULL CHECK (ReaderState IN ('connected', 'disconnected', 'none')),
  ReaderDevice TEXT NULL,
  ClockOffset INTEGER NOT NULL,
  Backlog INTEGER NOT NULL DEFAULT 0,
  OldestBacklog TEXT NULL,
  LastPunch TEXT NULL,
  IntervalSeconds INTEGER NOT NULL,
  LastSeen TEXT NOT NULL
);

-- Every attempt a kiosk refused; never an image or a template. Kept RefusedAttemptDays days.
CREATE TABLE tbcRefusedAttempt (
  id INTEGER PRIMARY KEY,
  ComputerName TEXT NOT NULL,
  AttemptedAt TEXT NOT NULL,
  empnum TEXT NULL,
  TransType TEXT NULL,
  Reason TEXT NOT NULL CHECK (Reason IN ('finger not matched', 'unknown number', 'too soon',
                                         'repeat not confirmed', 'reader fault', 'database fault')),
  RecordedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_tbcRefusedAttempt_AttemptedAt ON tbcRefusedAttempt (AttemptedAt);
CREATE INDEX ix_tbcRefusedAttempt_empnum ON tbcRefusedAttempt (empnum);
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RefusedAttemptDays', '90');
