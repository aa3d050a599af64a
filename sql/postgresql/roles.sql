-- The roles a site grants to its logins on a PAYROLL database of PostgreSQL:
--   payroll_kiosk       only what the kiosk calls: its procedures and the reads it makes
--                   (employees, departments, registered fingers, who may start a kiosk);
--                   no direct writes, no audit trail, no corrections
--   payroll_clerk       the EDP office: employees, departments, fingers, corrections, exports;
--                   reads everything, adds to the audit trail
--   payroll_supervisor  the clerk's rights, plus approving corrections, locking and unlocking
--                   periods, terminals and the office's settings
--   payroll_auditor     reads everything, changes nothing
-- Nobody but the owner may change or remove an audit entry, a correction, an approval or a lock:
-- those tables are only ever added to. Who made an entry is the server's own (session_user): the
-- office roles may not write the columns that name the login or the time.
-- Run as the database's owner (with CREATEROLE) after the schema, its steps and procedures.sql,
-- and again after `dtr-admin procedures`, which replaces the procedures' bodies:
--   psql -d PAYROLL -f roles.sql
--   CREATE ROLE anna LOGIN PASSWORD '...' IN ROLE payroll_clerk;   -- one login per person

DO $$
DECLARE
  v_role text;
BEGIN
  FOREACH v_role IN ARRAY ARRAY['payroll_kiosk', 'payroll_clerk', 'payroll_supervisor', 'payroll_auditor'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN', v_role);
    END IF;
  END LOOP;
END;
$$;

-- The supervisor holds every right of the clerk.
GRANT payroll_clerk TO payroll_supervisor;

-- Start from nothing: functions are callable by everyone unless revoked.
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC, payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC, payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC, payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor;
GRANT USAGE ON SCHEMA public TO payroll_kiosk, payroll_clerk, payroll_supervisor, payroll_auditor;

-- The kiosk's procedures write as their owner, so that the kiosk itself needs no right to write;
-- their search path is fixed so that a caller cannot put its own tables in front.
DO $$
DECLARE
  v_function regprocedure;
BEGIN
  FOR v_function IN
    SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
    WHERE n.nspname = 'public' AND p.proname LIKE 'proc\_timekeeping\_%'
  LOOP
    EXECUTE format('ALTER FUNCTION %s SECURITY DEFINER SET search_path = public, pg_temp', v_function);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO payroll_kiosk', v_function);
  END LOOP;
END;
$$;
GRANT SELECT ON tbpMaster, tbcMaster, tbcDepartment, tbcFingerPrint, tbcKioskUser, tbcSchemaHistory TO payroll_kiosk;
-- The key ids of the sealed fingers (never the keys): the kiosk checks it was given them.
GRANT SELECT ON tbcTemplateKey TO payroll_kiosk;

-- Reading everything: the office and the auditor.
GRANT SELECT ON ALL TABLES IN SCHEMA public TO payroll_clerk, payroll_auditor;

-- The clerk: employees, departments, fingers; corrections and audit entries only added, and
-- without the columns the server fills (who and when).
GRANT INSERT, UPDATE, DELETE ON tbpMaster, tbcMaster, tbcDepartment, tbcFingerPrint TO payroll_clerk;
GRANT INSERT (Kind, empnum, HandPunchId, PunchDate, TransDate, TransType, WithdrawsId, Reason, NeedsApproval, CreatedOn)
  ON tbcPunchCorrection TO payroll_clerk;
GRANT INSERT (Computer, Action, RecordKey, empnum, BeforeValues, AfterValues) ON tbcAuditEntry TO payroll_clerk;
-- Schedules, work weeks, assignments and the holiday calendar (the rounding policy is an office
-- setting: the supervisor's).
GRANT INSERT, UPDATE, DELETE ON tbcShift, tbcWorkWeek, tbcScheduleAssignment, tbcHolidayKind, tbcHoliday TO payroll_clerk;
GRANT INSERT, DELETE ON tbcTemplateKey TO payroll_clerk;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO payroll_clerk;

-- The supervisor: approvals, locks and unlocks (only added), terminals, the office's settings.
GRANT INSERT (CorrectionId, ApprovedOn) ON tbcCorrectionApproval TO payroll_supervisor;
GRANT INSERT (FromDate, ToDate, Reason, LockedOn) ON tbcLockedPeriod TO payroll_supervisor;
GRANT INSERT (LockId, Reason, UnlockedOn) ON tbcPeriodUnlock TO payroll_supervisor;
GRANT UPDATE (Value) ON tbcOfficeSetting TO payroll_supervisor;
GRANT INSERT, UPDATE, DELETE ON tbcTerminal TO payroll_supervisor;
-- The daily purge of refused attempts older than the kept days (dtr-admin attempts purge).
GRANT DELETE ON tbcRefusedAttempt TO payroll_supervisor;
