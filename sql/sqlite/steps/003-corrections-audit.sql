-- description: corrections of punches and their approvals, locked periods, the audit trail
-- additive: yes

-- A correction never changes a punch of tbcHandPunch: it adds a punch, voids one, replaces one
-- (a void and an add under one reason) or withdraws an earlier correction. Rows are only ever
-- added. On the file "who" is the operating-system user the program runs as.
-- Times are "yyyy-MM-dd HH:mm:ss" text, as in tbcHandPunch.
CREATE TABLE tbcPunchCorrection (
  id INTEGER PRIMARY KEY,
  Kind TEXT NOT NULL CHECK (Kind IN ('add', 'void', 'replace', 'withdraw')),
  empnum TEXT NOT NULL,
  HandPunchId INTEGER NULL,
  PunchDate TEXT NULL,
  TransDate TEXT NULL,
  TransType TEXT NULL CHECK (TransType IN ('1', '3')),
  WithdrawsId INTEGER NULL REFERENCES tbcPunchCorrection (id),
  Reason TEXT NOT NULL CHECK (trim(Reason) <> ''),
  NeedsApproval INTEGER NOT NULL DEFAULT 0,
  CreatedBy TEXT NOT NULL,
  CreatedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  CreatedOn TEXT NOT NULL,
  CHECK ((Kind IN ('void', 'replace')) = (HandPunchId IS NOT NULL AND PunchDate IS NOT NULL)),
  CHECK ((Kind IN ('add', 'replace')) = (TransDate IS NOT NULL AND TransType IS NOT NULL)),
  CHECK ((Kind = 'withdraw') = (WithdrawsId IS NOT NULL))
);
CREATE INDEX ix_tbcPunchCorrection_TransDate ON tbcPunchCorrection (TransDate);
CREATE INDEX ix_tbcPunchCorrection_HandPunchId ON tbcPunchCorrection (HandPunchId);
CREATE INDEX ix_tbcPunchCorrection_PunchDate ON tbcPunchCorrection (PunchDate);
CREATE INDEX ix_tbcPunchCorrection_empnum ON tbcPunchCorrection (empnum);
CREATE INDEX ix_tbcPunchCorrection_WithdrawsId ON tbcPunchCorrection (WithdrawsId);

CREATE TABLE tbcCorrectionApproval (
  CorrectionId INTEGER PRIMARY KEY REFERENCES tbcPunchCorrection (id),
  ApprovedBy TEXT NOT NULL,
  ApprovedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  ApprovedOn TEXT NOT NULL
);

CREATE TABLE tbcLockedPeriod (
  id INTEGER PRIMARY KEY,
  FromDate TEXT NOT NULL,
  ToDate TEXT NOT NULL,
  Reason TEXT NULL,
  LockedBy TEXT NOT NULL,
  LockedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  LockedOn TEXT NOT NULL,
  CHECK (ToDate >= FromDate)
);

CREATE TABLE tbcPeriodUnlock (
  LockId INTEGER PRIMARY KEY REFERENCES tbcLockedPeriod (id),
  Reason TEXT NOT NULL CHECK (trim(Reason) <> ''),
  UnlockedBy TEXT NOT NULL,
  UnlockedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  UnlockedOn TEXT NOT NULL
);

CREATE TABLE tbcOfficeSetting (
  Name TEXT PRIMARY KEY NOT NULL,
  Value TEXT NOT NULL
);
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('CorrectionApproval', 'off');

-- Append-only: the triggers refuse to change or remove an entry.
CREATE TABLE tbcAuditEntry (
  id INTEGER PRIMARY KEY,
  EntryAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  EntryBy TEXT NOT NULL,
  Computer TEXT NOT NULL,
  Action TEXT NOT NULL,
  RecordKey TEXT NOT NULL,
  empnum TEXT NULL,
  BeforeValues TEXT NULL,
  AfterValues TEXT NULL
);
CREATE INDEX ix_tbcAuditEntry_EntryAt ON tbcAuditEntry (EntryAt);
CREATE INDEX ix_tbcAuditEntry_empnum ON tbcAuditEntry (empnum);
CREATE TRIGGER tr_tbcAuditEntry_NoUpdate BEFORE UPDATE ON tbcAuditEntry
BEGIN SELECT RAISE(ABORT, 'The audit trail cannot be changed.'); END;
CREATE TRIGGER tr_tbcAuditEntry_NoDelete BEFORE DELETE ON tbcAuditEntry
BEGIN SELECT RAISE(ABORT, 'The audit trail cannot be changed.'); END;
