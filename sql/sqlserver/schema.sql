-- PAYROLL schema for SQL Server 2008 or later (TDS 7.3+ for the date and time
-- types). The same tables as sql/postgresql/schema.sql; a site whose PAYROLL
-- database exists already needs only the columns the procedures use.
-- Run with sqlcmd (batches end at GO), then procedures.sql.
-- Employee numbers are compared exactly, as on the other backends (a binary
-- collation), and computer names without regard to case, whatever collation
-- the database has.
-- Not run by the automatic tests (no SQL Server there): scripts/check-tsql parses it.

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

CREATE TABLE tbcDepartment (
  Code nvarchar(20) NOT NULL PRIMARY KEY,
  Description nvarchar(100) NOT NULL
);

CREATE TABLE tbpMaster (
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL PRIMARY KEY,
  MachineNum nvarchar(20) COLLATE Latin1_General_100_BIN2 NULL,
  Lastname nvarchar(100) NOT NULL DEFAULT N'',
  Firstname nvarchar(100) NOT NULL DEFAULT N'',
  MiddleName nvarchar(100) NULL,
  DepartmentCode nvarchar(20) NULL,
  Photo varbinary(max) NULL
);
CREATE INDEX ix_tbpMaster_MachineNum ON tbpMaster (MachineNum);

CREATE TABLE tbcMaster (
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL PRIMARY KEY,
  MachineNum nvarchar(20) COLLATE Latin1_General_100_BIN2 NULL,
  Lastname nvarchar(100) NOT NULL DEFAULT N'',
  Firstname nvarchar(100) NOT NULL DEFAULT N'',
  MiddleName nvarchar(100) NULL,
  DepartmentCode nvarchar(20) NULL,
  Photo varbinary(max) NULL
);
CREATE INDEX ix_tbcMaster_MachineNum ON tbcMaster (MachineNum);

CREATE TABLE tbcFingerPrint (
  id int IDENTITY(1, 1) PRIMARY KEY,
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL,
  FingerIndex int NOT NULL DEFAULT 0,
  FingerPrint varbinary(max) NOT NULL,
  RegisteredAt datetime2(0) NULL -- when the finger was registered; older rows have none
);
CREATE INDEX ix_tbcFingerPrint_empnum ON tbcFingerPrint (empnum);

-- Recognised by HOST_NAME() (the kiosk sends its host name as WSID), without
-- regard to case.
CREATE TABLE tbcTerminal (
  id int IDENTITY(1, 1) PRIMARY KEY,
  ComputerName nvarchar(128) COLLATE Latin1_General_100_CI_AS NOT NULL,
  SaveAs nvarchar(50) NULL
);
CREATE INDEX ix_tbcTerminal_ComputerName ON tbcTerminal (ComputerName);

CREATE TABLE tbcHandPunch (
  id int IDENTITY(1, 1) PRIMARY KEY,
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL,
  TransDate datetime2(0) NOT NULL,
  TransType char(1) NOT NULL CHECK (TransType IN ('1', '3')),
  ControlCode nvarchar(40) NOT NULL,
  Terminal nvarchar(50) NOT NULL,
  EntryDate datetime2(0) NOT NULL DEFAULT SYSDATETIME()
);
CREATE INDEX ix_tbcHandPunch_TransDate ON tbcHandPunch (TransDate);
CREATE INDEX ix_tbcHandPunch_empnum ON tbcHandPunch (empnum, TransDate);

CREATE TABLE tbcDTRInquery (
  id int IDENTITY(1, 1) PRIMARY KEY,
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL,
  ComputerName nvarchar(128) COLLATE Latin1_General_100_CI_AS NOT NULL,
  WorkDate date NOT NULL,
  TimeIn time(0) NULL,
  TimeOut time(0) NULL
);
CREATE INDEX ix_tbcDTRInquery_empnum ON tbcDTRInquery (empnum, ComputerName);

-- Who may start a kiosk in connection mode "1": SQL Server login and department code.
CREATE TABLE tbcKioskUser (
  UserName nvarchar(128) NOT NULL PRIMARY KEY,
  DeptCode nvarchar(20) NOT NULL
);

-- The schema version: one row per version, 1 this base schema, N the step
-- sql/sqlserver/steps/NNN-*.sql (the script of dtr-admin upgrade --print-sql
-- applies them; Additive 1: a program that knows only the versions before keeps working).
CREATE TABLE tbcSchemaHistory (
  Version int NOT NULL PRIMARY KEY,
  Name nvarchar(100) NOT NULL,
  Description nvarchar(400) NOT NULL,
  Additive smallint NOT NULL,
  AppliedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  AppliedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME()
);
INSERT INTO tbcSchemaHistory (Version, Name, Description, Additive) VALUES (1, N'base', N'the PAYROLL schema', 0);
GO
