-- PAYROLL schema for PostgreSQL: employee masters, departments, registered
-- fingerprints, terminals, punches, the prepared time records and the
-- department codes of the people who may start a kiosk in connection mode "1".
-- Run on an empty database (dtr-admin init does), then procedures.sql.
-- Names are unquoted, so they fold to lower case; the kiosk reads columns by
-- name without regard to case.

CREATE TABLE tbcDepartment (
  Code text PRIMARY KEY,
  Description text NOT NULL
);

-- Both masters share one layout: tbpMaster is the payroll master, tbcMaster
-- the time-keeping one (MachineNum is the number some sites type).
CREATE TABLE tbpMaster (
  empnum text PRIMARY KEY,
  MachineNum text,
  Lastname text NOT NULL DEFAULT '',
  Firstname text NOT NULL DEFAULT '',
  MiddleName text,
  DepartmentCode text,
  Photo bytea
);
CREATE INDEX ix_tbpMaster_MachineNum ON tbpMaster (MachineNum);

CREATE TABLE tbcMaster (LIKE tbpMaster INCLUDING DEFAULTS);
ALTER TABLE tbcMaster ADD PRIMARY KEY (empnum);
CREATE INDEX ix_tbcMaster_MachineNum ON tbcMaster (MachineNum);

CREATE TABLE tbcFingerPrint (
  id bigserial PRIMARY KEY,
  empnum text NOT NULL,
  FingerIndex integer NOT NULL DEFAULT 0,
  FingerPrint bytea NOT NULL,
  RegisteredAt timestamp(0) NULL -- when the finger was registered; older rows have none
);
CREATE INDEX ix_tbcFingerPrint_empnum ON tbcFingerPrint (empnum);

-- A computer may be registered more than once; the first row wins. It is
-- recognised by the application name its connection gives (its host name),
-- without regard to case.
CREATE TABLE tbcTerminal (
  id bigserial PRIMARY KEY,
  ComputerName text NOT NULL,
  SaveAs text
);
CREATE INDEX ix_tbcTerminal_ComputerName ON tbcTerminal (lower(ComputerName));

CREATE TABLE tbcHandPunch (
  id bigserial PRIMARY KEY,
  empnum text NOT NULL,
  TransDate timestamp(0) NOT NULL,
  TransType text NOT NULL CHECK (TransType IN ('1', '3')),
  ControlCode text NOT NULL,
  Terminal text NOT NULL,
  EntryDate timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
-- With id: the recent logs take the newest punches of a period in (TransDate, id) order, and
-- punches of one second (a shift change at many kiosks) then need no sort. SQL Server's and
-- SQLite's indexes carry the row's key, so theirs are in that order already.
CREATE INDEX ix_tbcHandPunch_TransDate ON tbcHandPunch (TransDate, id);
CREATE INDEX ix_tbcHandPunch_empnum ON tbcHandPunch (empnum, TransDate);

-- The time record prepared by the inquiry, per employee and asking computer.
CREATE TABLE tbcDTRInquery (
  id bigserial PRIMARY KEY,
  empnum text NOT NULL,
  ComputerName text NOT NULL,
  WorkDate date NOT NULL,
  TimeIn time(0),
  TimeOut time(0)
);
CREATE INDEX ix_tbcDTRInquery_empnum ON tbcDTRInquery (empnum, lower(ComputerName));

-- Who may start a kiosk through the sign-in of connection mode "1": the
-- server login name and its department code ("00" and "HR" are let in). The
-- password is the server's own business: the login is checked by the server
-- when the sign-in opens the connection; nothing here holds a password.
CREATE TABLE tbcKioskUser (
  UserName text PRIMARY KEY,
  DeptCode text NOT NULL
);

-- The schema version: one row per version, 1 this base schema, N the step
-- sql/postgresql/steps/NNN-*.sql (dtr-admin upgrade applies them; Additive 1:
-- a program that knows only the versions before keeps working).
CREATE TABLE tbcSchemaHistory (
  Version integer PRIMARY KEY,
  Name text NOT NULL,
  Description text NOT NULL,
  Additive smallint NOT NULL,
  AppliedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  AppliedBy text NOT NULL DEFAULT session_user
);
INSERT INTO tbcSchemaHistory (Version, Name, Description, Additive) VALUES (1, 'base', 'the PAYROLL schema', 0);
