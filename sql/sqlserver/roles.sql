-- The roles a site grants to its logins on the PAYROLL database of SQL Server 2008 or later:
--   payroll_kiosk       only what the kiosk calls: its procedures and the reads it makes
--                   (employees, departments, registered fingers, who may start a kiosk);
--                   no direct writes, no audit trail, no corrections
--   payroll_clerk       the EDP office: employees, departments, fingers, corrections, exports;
--                   reads everything, adds to the audit trail
--   payroll_supervisor  the clerk's rights, plus approving corrections, locking and unlocking
--                   periods, terminals and the office's settings
--   payroll_auditor     reads everything, changes nothing
-- The audit trail, corrections, approvals and locks are only ever added to: every role is
-- denied changing or removing them, whatever other role a login also holds. The procedures
-- reach the tables through ownership chaining (all owned by dbo), so EXECUTE is all the kiosk
-- needs. Run in the PAYROLL database as its owner, after schema.sql, the steps and procedures.sql:
--   sqlcmd -d PAYROLL -i roles.sql
--   CREATE USER anna FOR LOGIN anna; EXEC sp_addrolemember N'payroll_clerk', N'anna';
-- Not run by the automatic tests (no SQL Server there): scripts/check-tsql parses it.

IF DATABASE_PRINCIPAL_ID(N'payroll_kiosk') IS NULL CREATE ROLE payroll_kiosk;
IF DATABASE_PRINCIPAL_ID(N'payroll_clerk') IS NULL CREATE ROLE payroll_clerk;
IF DATABASE_PRINCIPAL_ID(N'payroll_supervisor') IS NULL CREATE ROLE payroll_supervisor;
IF DATABASE_PRINCIPAL_ID(N'payroll_auditor') IS NULL CREATE ROLE payroll_auditor;
GO

-- The supervisor holds every right of the clerk.
EXEC sp_addrolemember N'payroll_clerk', N'payroll_supervisor';
GO

-- The kiosk.
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_Search_ComputerName TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_GetEmployeeLogs2 TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_SaveHandPunch TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_SaveHandPunchWithId TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_HandPunchIdStored TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_DTRInquery_Initialized TO payroll_kiosk;
GRANT EXECUTE ON dbo.proc_TIMEKEEPING_DTRInquery TO payroll_kiosk;
GRANT SELECT ON dbo.tbpMaster TO payroll_kiosk;
GRANT SELECT ON dbo.tbcMaster TO payroll_kiosk;
GRANT SELECT ON dbo.tbcSchemaHistory TO payroll_kiosk;
GRANT SELECT ON dbo.tbcDepartment TO payroll_kiosk;
GRANT SELECT ON dbo.tbcFingerPrint TO payroll_kiosk;
GRANT SELECT ON dbo.tbcKioskUser TO payroll_kiosk;

-- Reading everything: the office and the auditor.
GRANT SELECT ON dbo.tbcDepartment TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbpMaster TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcMaster TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcFingerPrint TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcTerminal TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcHandPunch TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcDTRInquery TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcKioskUser TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcPunchCorrection TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcTerminalHeartbeat TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcRefusedAttempt TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcCorrectionApproval TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcLockedPeriod TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcPeriodUnlock TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcOfficeSetting TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcAuditEntry TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcShift TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcWorkWeek TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcScheduleAssignment TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcHolidayKind TO payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcHoliday TO payroll_clerk, payroll_auditor;
-- The key ids of the sealed fingers (never the keys): the kiosk checks it was given them.
GRANT SELECT ON dbo.tbcTemplateKey TO payroll_kiosk, payroll_clerk, payroll_auditor;
GRANT SELECT ON dbo.tbcFingerConsent TO payroll_clerk, payroll_auditor;

-- Statements the T-SQL checker's grammar does not know (GRANT UPDATE, DENY) go through EXEC.

-- The clerk: employees, departments, fingers; corrections and audit entries only added (the
-- triggers of the step refuse a row naming another login).
GRANT INSERT ON dbo.tbpMaster TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbpMaster TO payroll_clerk');
GRANT INSERT ON dbo.tbcMaster TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcMaster TO payroll_clerk');
GRANT INSERT ON dbo.tbcDepartment TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcDepartment TO payroll_clerk');
-- Schedules, work weeks, assignments and the holiday calendar.
GRANT INSERT ON dbo.tbcShift TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcShift TO payroll_clerk');
GRANT INSERT ON dbo.tbcWorkWeek TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcWorkWeek TO payroll_clerk');
GRANT INSERT ON dbo.tbcScheduleAssignment TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcScheduleAssignment TO payroll_clerk');
GRANT INSERT ON dbo.tbcHolidayKind TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcHolidayKind TO payroll_clerk');
GRANT INSERT ON dbo.tbcHoliday TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcHoliday TO payroll_clerk');
GRANT INSERT ON dbo.tbcFingerPrint TO payroll_clerk;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcFingerPrint TO payroll_clerk');
GRANT INSERT ON dbo.tbcPunchCorrection TO payroll_clerk;
GRANT INSERT ON dbo.tbcAuditEntry TO payroll_clerk;
GRANT INSERT ON dbo.tbcTemplateKey TO payroll_clerk;
EXEC (N'GRANT DELETE ON dbo.tbcTemplateKey TO payroll_clerk');

-- The supervisor: approvals, locks and unlocks (only added), terminals, the office's settings.
GRANT INSERT ON dbo.tbcCorrectionApproval TO payroll_supervisor;
GRANT INSERT ON dbo.tbcLockedPeriod TO payroll_supervisor;
GRANT INSERT ON dbo.tbcPeriodUnlock TO payroll_supervisor;
EXEC (N'GRANT UPDATE ON dbo.tbcOfficeSetting (Value) TO payroll_supervisor');
GRANT INSERT ON dbo.tbcTerminal TO payroll_supervisor;
EXEC (N'GRANT UPDATE, DELETE ON dbo.tbcTerminal TO payroll_supervisor');
-- The daily purge of refused attempts older than the kept days (dtr-admin attempts purge).
EXEC (N'GRANT DELETE ON dbo.tbcRefusedAttempt TO payroll_supervisor');

-- Only ever added to, whatever other role a login holds as well.
EXEC (N'DENY UPDATE, DELETE ON dbo.tbcAuditEntry TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor');
EXEC (N'DENY UPDATE, DELETE ON dbo.tbcPunchCorrection TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor');
EXEC (N'DENY UPDATE, DELETE ON dbo.tbcCorrectionApproval TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor');
EXEC (N'DENY UPDATE, DELETE ON dbo.tbcLockedPeriod TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor');
EXEC (N'DENY UPDATE, DELETE ON dbo.tbcPeriodUnlock TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor');
EXEC (N'DENY INSERT, UPDATE, DELETE ON dbo.tbcHandPunch TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor');
GO
