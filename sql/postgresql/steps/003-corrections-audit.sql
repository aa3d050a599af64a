-- description: corrections of punches and their approvals, locked periods, the audit trail
-- additive: yes

-- A correction never changes a punch of tbcHandPunch: it adds a punch, voids one, replaces one
-- (a void and an add under one reason) or withdraws an earlier correction. Rows are only ever
-- added. Who and when are the server's own (the login, its clock); the office logins may not
-- write those columns (roles.sql grants INSERT on the other columns only).
CREATE TABLE tbcPunchCorrection (
  id bigserial PRIMARY KEY,
  Kind text NOT NULL CHECK (Kind IN ('add', 'void', 'replace', 'withdraw')),
  empnum text NOT NULL,
  HandPunchId bigint NULL,      -- the voided punch (void, replace): tbcHandPunch.id
  PunchDate timestamp(0) NULL,  -- its time, so that a period's corrections are found by date
  TransDate timestamp(0) NULL,  -- the added punch (add, replace)
  TransType text NULL CHECK (TransType IN ('1', '3')),
  WithdrawsId bigint NULL REFERENCES tbcPunchCorrection (id),
  Reason text NOT NULL CHECK (btrim(Reason) <> ''),
  NeedsApproval integer NOT NULL DEFAULT 0,
  CreatedBy text NOT NULL DEFAULT session_user,
  CreatedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  CreatedOn text NOT NULL,
  CHECK ((Kind IN ('void', 'replace')) = (HandPunchId IS NOT NULL AND PunchDate IS NOT NULL)),
  CHECK ((Kind IN ('add', 'replace')) = (TransDate IS NOT NULL AND TransType IS NOT NULL)),
  CHECK ((Kind = 'withdraw') = (WithdrawsId IS NOT NULL))
);
CREATE INDEX ix_tbcPunchCorrection_TransDate ON tbcPunchCorrection (TransDate);
CREATE INDEX ix_tbcPunchCorrection_HandPunchId ON tbcPunchCorrection (HandPunchId);
CREATE INDEX ix_tbcPunchCorrection_PunchDate ON tbcPunchCorrection (PunchDate);
CREATE INDEX ix_tbcPunchCorrection_empnum ON tbcPunchCorrection (empnum);
CREATE INDEX ix_tbcPunchCorrection_WithdrawsId ON tbcPunchCorrection (WithdrawsId);

-- A correction made while approval was required takes effect once another login approves it.
CREATE TABLE tbcCorrectionApproval (
  CorrectionId bigint PRIMARY KEY REFERENCES tbcPunchCorrection (id),
  ApprovedBy text NOT NULL DEFAULT session_user,
  ApprovedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  ApprovedOn text NOT NULL
);

-- A period of whole days paid already: no correction dated inside it while it is locked.
CREATE TABLE tbcLockedPeriod (
  id bigserial PRIMARY KEY,
  FromDate date NOT NULL,
  ToDate date NOT NULL,
  Reason text NULL,
  LockedBy text NOT NULL DEFAULT session_user,
  LockedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  LockedOn text NOT NULL,
  CHECK (ToDate >= FromDate)
);

CREATE TABLE tbcPeriodUnlock (
  LockId bigint PRIMARY KEY REFERENCES tbcLockedPeriod (id),
  Reason text NOT NULL CHECK (btrim(Reason) <> ''),
  UnlockedBy text NOT NULL DEFAULT session_user,
  UnlockedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  UnlockedOn text NOT NULL
);

-- The office's choices kept in the database, so that every program and every login agrees.
CREATE TABLE tbcOfficeSetting (
  Name text PRIMARY KEY,
  Value text NOT NULL
);
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('CorrectionApproval', 'off');

-- One entry for every change made through the office programs, in the change's own
-- transaction. Values before and after are JSON text; never templates or passwords.
CREATE TABLE tbcAuditEntry (
  id bigserial PRIMARY KEY,
  EntryAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  EntryBy text NOT NULL DEFAULT session_user,
  Computer text NOT NULL,
  Action text NOT NULL,
  RecordKey text NOT NULL,
  empnum text NULL,
  BeforeValues text NULL,
  AfterValues text NULL
);
CREATE INDEX ix_tbcAuditEntry_EntryAt ON tbcAuditEntry (EntryAt);
CREATE INDEX ix_tbcAuditEntry_empnum ON tbcAuditEntry (empnum);
