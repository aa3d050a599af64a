-- description: corrections of punches and their approvals, locked periods, the audit trail
-- additive: yes

-- A correction never changes a punch of tbcHandPunch: it adds a punch, voids one, replaces one
-- (a void and an add under one reason) or withdraws an earlier correction. Rows are only ever
-- added. Who and when are the server's own (the login, its clock): SQL Server grants INSERT on
-- whole tables only, so the triggers below refuse a row that names another login.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

CREATE TABLE tbcPunchCorrection (
  id int IDENTITY(1, 1) PRIMARY KEY,
  Kind varchar(10) NOT NULL CHECK (Kind IN ('add', 'void', 'replace', 'withdraw')),
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL,
  HandPunchId int NULL,
  PunchDate datetime2(0) NULL,
  TransDate datetime2(0) NULL,
  TransType char(1) NULL CHECK (TransType IN ('1', '3')),
  WithdrawsId int NULL REFERENCES tbcPunchCorrection (id),
  Reason nvarchar(400) NOT NULL CHECK (LTRIM(RTRIM(Reason)) <> N''),
  NeedsApproval int NOT NULL DEFAULT 0,
  CreatedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME(),
  CreatedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  CreatedOn nvarchar(128) NOT NULL,
  CHECK ((Kind IN ('void', 'replace') AND HandPunchId IS NOT NULL AND PunchDate IS NOT NULL)
         OR (Kind NOT IN ('void', 'replace') AND HandPunchId IS NULL AND PunchDate IS NULL)),
  CHECK ((Kind IN ('add', 'replace') AND TransDate IS NOT NULL AND TransType IS NOT NULL)
         OR (Kind NOT IN ('add', 'replace') AND TransDate IS NULL AND TransType IS NULL)),
  CHECK ((Kind = 'withdraw' AND WithdrawsId IS NOT NULL) OR (Kind <> 'withdraw' AND WithdrawsId IS NULL))
);
CREATE INDEX ix_tbcPunchCorrection_TransDate ON tbcPunchCorrection (TransDate);
CREATE INDEX ix_tbcPunchCorrection_HandPunchId ON tbcPunchCorrection (HandPunchId);
CREATE INDEX ix_tbcPunchCorrection_PunchDate ON tbcPunchCorrection (PunchDate);
CREATE INDEX ix_tbcPunchCorrection_empnum ON tbcPunchCorrection (empnum);
CREATE INDEX ix_tbcPunchCorrection_WithdrawsId ON tbcPunchCorrection (WithdrawsId);

CREATE TABLE tbcCorrectionApproval (
  CorrectionId int NOT NULL PRIMARY KEY REFERENCES tbcPunchCorrection (id),
  ApprovedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME(),
  ApprovedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  ApprovedOn nvarchar(128) NOT NULL
);

CREATE TABLE tbcLockedPeriod (
  id int IDENTITY(1, 1) PRIMARY KEY,
  FromDate date NOT NULL,
  ToDate date NOT NULL,
  Reason nvarchar(400) NULL,
  LockedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME(),
  LockedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  LockedOn nvarchar(128) NOT NULL,
  CHECK (ToDate >= FromDate)
);

CREATE TABLE tbcPeriodUnlock (
  LockId int NOT NULL PRIMARY KEY REFERENCES tbcLockedPeriod (id),
  Reason nvarchar(400) NOT NULL CHECK (LTRIM(RTRIM(Reason)) <> N''),
  UnlockedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME(),
  UnlockedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  UnlockedOn nvarchar(128) NOT NULL
);

CREATE TABLE tbcOfficeSetting (
  Name nvarchar(50) NOT NULL PRIMARY KEY,
  Value nvarchar(200) NOT NULL
);
INSERT INTO tbcOfficeSetting (Name, Value) VALUES (N'CorrectionApproval', N'off');

CREATE TABLE tbcAuditEntry (
  id int IDENTITY(1, 1) PRIMARY KEY,
  EntryAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  EntryBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME(),
  Computer nvarchar(128) NOT NULL,
  Action nvarchar(50) NOT NULL,
  RecordKey nvarchar(200) NOT NULL,
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NULL,
  BeforeValues nvarchar(max) NULL,
  AfterValues nvarchar(max) NULL
);
CREATE INDEX ix_tbcAuditEntry_EntryAt ON tbcAuditEntry (EntryAt);
CREATE INDEX ix_tbcAuditEntry_empnum ON tbcAuditEntry (empnum);
GO

CREATE TRIGGER tr_tbcAuditEntry_Who ON tbcAuditEntry AFTER INSERT AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted WHERE EntryBy <> SUSER_SNAME())
  BEGIN
    RAISERROR (N'An audit entry names another login.', 16, 1);
    ROLLBACK TRANSACTION;
  END
END;
GO

CREATE TRIGGER tr_tbcPunchCorrection_Who ON tbcPunchCorrection AFTER INSERT AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted WHERE CreatedBy <> SUSER_SNAME())
  BEGIN
    RAISERROR (N'A correction names another login.', 16, 1);
    ROLLBACK TRANSACTION;
  END
END;
GO

CREATE TRIGGER tr_tbcCorrectionApproval_Who ON tbcCorrectionApproval AFTER INSERT AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted WHERE ApprovedBy <> SUSER_SNAME())
  BEGIN
    RAISERROR (N'An approval names another login.', 16, 1);
    ROLLBACK TRANSACTION;
  END
END;
GO

CREATE TRIGGER tr_tbcLockedPeriod_Who ON tbcLockedPeriod AFTER INSERT AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted WHERE LockedBy <> SUSER_SNAME())
  BEGIN
    RAISERROR (N'A lock names another login.', 16, 1);
    ROLLBACK TRANSACTION;
  END
END;
GO

CREATE TRIGGER tr_tbcPeriodUnlock_Who ON tbcPeriodUnlock AFTER INSERT AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted WHERE UnlockedBy <> SUSER_SNAME())
  BEGIN
    RAISERROR (N'An unlock names another login.', 16, 1);
    ROLLBACK TRANSACTION;
  END
END;
GO
