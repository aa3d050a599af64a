-- Checks the PAYROLL procedures of a SQL Server database against the kiosk's
-- contract (docs/database.md), with the cases the contract suite runs against
-- the other backends (tests/database/contract/ContractTest.cpp). Run it on a
-- TEST database, as a login that may insert into the tables and execute the
-- procedures, after schema.sql and procedures.sql:
--
--   sqlcmd -S HOST -d PAYROLL_TEST -U LOGIN -I -b -i contract-check.sql
--
-- It works with rows of its own (employee numbers, departments and terminals
-- starting with DTRCHK, punches in the years 0999, 2199 and 9999), deletes them
-- before and after, and leaves everything else alone. One line per case; the
-- last batch raises an error when any case failed, so sqlcmd -b exits with 1.

SET NOCOUNT ON;
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

IF OBJECT_ID(N'tempdb..#Results') IS NOT NULL
  DROP TABLE #Results;
CREATE TABLE #Results (Seq int IDENTITY(1, 1) PRIMARY KEY, CaseName nvarchar(200) NOT NULL, Passed bit NOT NULL,
                       Detail nvarchar(2000) NULL);
GO

-- Removes every row the check made.
CREATE PROCEDURE #CleanUp
AS
BEGIN
  DELETE FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%';
  DELETE FROM dbo.tbcDTRInquery WHERE empnum LIKE N'DTRCHK%';
  DELETE FROM dbo.tbpMaster WHERE empnum LIKE N'DTRCHK%';
  DELETE FROM dbo.tbcMaster WHERE empnum LIKE N'DTRCHK%';
  DELETE FROM dbo.tbcTerminal WHERE SaveAs LIKE N'DTRCHK%';
  DELETE FROM dbo.tbcDepartment WHERE Code LIKE N'DTRCHK%';
END
GO

CREATE PROCEDURE #Expect @CaseName nvarchar(200), @Passed bit, @Detail nvarchar(2000)
AS
  INSERT INTO #Results (CaseName, Passed, Detail) VALUES (@CaseName, ISNULL(@Passed, 0), @Detail);
GO

-- Saves a punch with the code the procedures compute, recording a failure.
CREATE PROCEDURE #Save @Emp nvarchar(100), @At nvarchar(30), @Type nvarchar(1), @Terminal nvarchar(100) = N'DTRCHK-T01'
AS
BEGIN
  DECLARE @Code nvarchar(40) = dbo.dtr_ControlCode(@Type, dbo.dtr_ParseDateTime(@At));
  BEGIN TRY
    EXEC dbo.proc_TIMEKEEPING_SaveHandPunch @Emp, @At, @Type, @Code, @Terminal;
  END TRY
  BEGIN CATCH
    DECLARE @Detail nvarchar(2000) = ERROR_MESSAGE();
    EXEC #Expect N'a valid punch is saved', 0, @Detail;
  END CATCH
END
GO

-- A punch the procedure must refuse with a message containing @Says.
CREATE PROCEDURE #ExpectRefused @CaseName nvarchar(200), @Emp nvarchar(4000), @At nvarchar(4000),
                                @Type nvarchar(4000), @Code nvarchar(4000), @Says nvarchar(400)
AS
BEGIN
  BEGIN TRY
    EXEC dbo.proc_TIMEKEEPING_SaveHandPunch @Emp, @At, @Type, @Code, N'DTRCHK-T01';
    EXEC #Expect @CaseName, 0, N'saved; it should have been refused';
  END TRY
  BEGIN CATCH
    DECLARE @Message nvarchar(2000) = ERROR_MESSAGE();
    DECLARE @Passed bit = CASE WHEN CHARINDEX(@Says, @Message) > 0 THEN 1 ELSE 0 END;
    EXEC #Expect @CaseName, @Passed, @Message;
  END CATCH
END
GO

EXEC #CleanUp;
INSERT INTO dbo.tbcDepartment (Code, Description) VALUES (N'DTRCHKACC', N'Accounting');
INSERT INTO dbo.tbpMaster (empnum, MachineNum, Lastname, Firstname, MiddleName, DepartmentCode)
VALUES (N'DTRCHK01', N'DTRCHK5001', N'Cruz', N'Ana', N'Reyes', N'DTRCHKACC'),
       (N'DTRCHK02', NULL, N'Santos', N'Ben', NULL, N'NOPE'),
       (N'DTRCHK12345678901234', NULL, N'Long', N'Number', NULL, NULL),
       (N'DTRCHKAB', NULL, N'Upper', N'Case', NULL, NULL);
GO

-- The control code, against values worked out by hand.
DECLARE @Ok bit;
DECLARE @Code nvarchar(40);
SET @Code = dbo.dtr_ControlCode(N'1', dbo.dtr_ParseDateTime(N'12/15/2026 07:30:05'));
SET @Ok = CASE WHEN @Code = N'1202612152880718' THEN 1 ELSE 0 END;
EXEC #Expect N'control code of the documented example', @Ok, @Code;
SET @Code = dbo.dtr_ControlCode(N'1', dbo.dtr_ParseDateTime(N'03/01/0999 07:00:05'));
SET @Ok = CASE WHEN @Code = N'1099903012435195' THEN 1 ELSE 0 END;
EXEC #Expect N'control code keeps the leading zero of the year 999', @Ok, @Code;
SET @Code = dbo.dtr_ControlCode(N'3', dbo.dtr_ParseDateTime(N'12/31/9999 23:59:59'));
SET @Ok = CASE WHEN @Code = N'3999912318372024' THEN 1 ELSE 0 END;
EXEC #Expect N'control code of the last second there is', @Ok, @Code;
GO

-- The terminal is recognised by the calling computer, without regard to case, first row first.
DECLARE @Ok bit;
DECLARE @Terminals TABLE (Seq int IDENTITY(1, 1), ComputerName nvarchar(128), SaveAs nvarchar(50));
INSERT INTO dbo.tbcTerminal (ComputerName, SaveAs) VALUES (N'dtr-check-other', N'DTRCHK-X');
INSERT INTO dbo.tbcTerminal (ComputerName, SaveAs) VALUES (UPPER(HOST_NAME()), N'DTRCHK-T01');
INSERT INTO dbo.tbcTerminal (ComputerName, SaveAs) VALUES (LOWER(HOST_NAME()), N'DTRCHK-T02');
INSERT INTO @Terminals (ComputerName, SaveAs) EXEC dbo.proc_TIMEKEEPING_Search_ComputerName;
DECLARE @First int = (SELECT MIN(Seq) FROM @Terminals WHERE SaveAs = N'DTRCHK-T01');
DECLARE @Second int = (SELECT MIN(Seq) FROM @Terminals WHERE SaveAs = N'DTRCHK-T02');
SET @Ok = CASE WHEN @First < @Second THEN 1 ELSE 0 END;
EXEC #Expect N'terminal: this computer in both cases, in registration order', @Ok, NULL;
DECLARE @Others int = (SELECT COUNT(*) FROM @Terminals WHERE SaveAs = N'DTRCHK-X');
SET @Ok = CASE WHEN @Others = 0 THEN 1 ELSE 0 END;
EXEC #Expect N'terminal: another computer is not this one', @Ok, NULL;
GO

-- Refusals of the save, each with the contract's message; nothing saved.
DECLARE @Ok bit;
DECLARE @Good nvarchar(40) = dbo.dtr_ControlCode(N'1', dbo.dtr_ParseDateTime(N'12/15/2199 07:30:05'));
DECLARE @Other nvarchar(40) = dbo.dtr_ControlCode(N'1', dbo.dtr_ParseDateTime(N'12/15/2199 07:30:06'));
DECLARE @OfOut nvarchar(40) = dbo.dtr_ControlCode(N'3', dbo.dtr_ParseDateTime(N'12/15/2199 07:30:05'));
DECLARE @Blank nvarchar(40) = @Good + N' ';
DECLARE @WideTime nvarchar(40) = N'12/15/2199 07:' + NCHAR(65299) + NCHAR(65296) + N':05';
DECLARE @WideDate nvarchar(40) = N'12/' + NCHAR(65297) + N'5/2199 07:30:05';
EXEC #ExpectRefused N'save: empty number', N'  ', N'12/15/2199 07:30:05', N'1', @Good, N'The employee number is empty.';
EXEC #ExpectRefused N'save: unknown number', N'DTRCHK99', N'12/15/2199 07:30:05', N'1', @Good, N'is not in the employee masters.';
EXEC #ExpectRefused N'save: number pasted as SQL', N'1''; DELETE FROM tbpMaster; --', N'12/15/2199 07:30:05', N'1', @Good, N'is not in the employee masters.';
EXEC #ExpectRefused N'save: number one longer than a known one', N'DTRCHK123456789012345', N'12/15/2199 07:30:05', N'1', @Good, N'is not in the employee masters.';
EXEC #ExpectRefused N'save: number in another case', N'DTRCHKab', N'12/15/2199 07:30:05', N'1', @Good, N'is not in the employee masters.';
EXEC #ExpectRefused N'save: day-first date', N'DTRCHK01', N'15/12/2199 07:30:05', N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: ISO date', N'DTRCHK01', N'2199-12-15 07:30:05', N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: one-digit hour', N'DTRCHK01', N'12/15/2199 7:30:05', N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: no such day', N'DTRCHK01', N'02/30/2199 07:30:05', N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: hour 24', N'DTRCHK01', N'12/15/2199 24:00:00', N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: full-width digits in the time', N'DTRCHK01', @WideTime, N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: full-width digits in the date', N'DTRCHK01', @WideDate, N'1', @Good, N'is not of the form MM/dd/yyyy HH:mm:ss.';
EXEC #ExpectRefused N'save: transaction VERIFY', N'DTRCHK01', N'12/15/2199 07:30:05', N'5', @Good, N'is neither 1 nor 3.';
EXEC #ExpectRefused N'save: control code of another time', N'DTRCHK01', N'12/15/2199 07:30:05', N'1', @Other, N'does not agree with the punch.';
EXEC #ExpectRefused N'save: control code of another type', N'DTRCHK01', N'12/15/2199 07:30:05', N'1', @OfOut, N'does not agree with the punch.';
EXEC #ExpectRefused N'save: empty control code', N'DTRCHK01', N'12/15/2199 07:30:05', N'1', N'', N'does not agree with the punch.';
EXEC #ExpectRefused N'save: control code with a trailing blank', N'DTRCHK01', N'12/15/2199 07:30:05', N'1', @Blank, N'does not agree with the punch.';
DECLARE @Saved int = (SELECT COUNT(*) FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%');
SET @Ok = CASE WHEN @Saved = 0 THEN 1 ELSE 0 END;
EXEC #Expect N'save: nothing refused was saved', @Ok, NULL;
-- The good punch, by number and by machine number.
EXEC #Save N'DTRCHK01', N'12/15/2199 07:30:05', N'1';
EXEC #Save N'DTRCHK5001', N'12/15/2199 07:30:05', N'3';
SET @Saved = (SELECT COUNT(*) FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%');
SET @Ok = CASE WHEN @Saved = 2 THEN 1 ELSE 0 END;
EXEC #Expect N'save: by number and by machine number', @Ok, NULL;
GO

-- The last punch is the latest by time, the text stored as given.
DECLARE @Last TABLE (Transdate datetime2(0), TransType nvarchar(10), Terminal nvarchar(100));
EXEC #Save N'DTRCHK02', N'12/15/2199 17:05:09', N'3', N'DTRCHK T''01; --}';
EXEC #Save N'DTRCHK02', N'12/15/2199 07:30:00', N'1';
INSERT INTO @Last EXEC dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch N' DTRCHK02 ';
DECLARE @Ok bit = CASE WHEN (SELECT COUNT(*) FROM @Last) = 1
                        AND EXISTS (SELECT 1 FROM @Last WHERE Transdate = '2199-12-15T17:05:09' AND TransType = N'3'
                                                          AND Terminal = N'DTRCHK T''01; --}')
                       THEN 1 ELSE 0 END;
EXEC #Expect N'last punch: latest by time, not by entry, terminal text intact', @Ok, NULL;
DELETE FROM @Last;
INSERT INTO @Last EXEC dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch N'DTRCHK0';
SET @Ok = CASE WHEN NOT EXISTS (SELECT 1 FROM @Last) THEN 1 ELSE 0 END;
EXEC #Expect N'last punch: a prefix of a number finds nothing', @Ok, NULL;
GO

-- Recent logs of the period, newest first, with names; both ends of the period included.
DECLARE @Ok bit;
DELETE FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%';
EXEC #Save N'DTRCHK01', N'12/14/2199 07:00:00', N'1';
EXEC #Save N'DTRCHK01', N'12/15/2199 07:30:00', N'1';
EXEC #Save N'DTRCHK02', N'12/15/2199 07:45:00', N'1';
EXEC #Save N'DTRCHK5001', N'12/16/2199 23:59:59', N'3';
EXEC #Save N'DTRCHK01', N'12/17/2199 00:00:00', N'1';
DECLARE @Logs TABLE (Seq int IDENTITY(1, 1), [Date] date, [Time] nvarchar(20), [Type] nvarchar(10), EmpNum nvarchar(100),
                     EmployeeName nvarchar(400));
INSERT INTO @Logs ([Date], [Time], [Type], EmpNum, EmployeeName)
EXEC dbo.proc_TIMEKEEPING_GetEmployeeLogs2 N'', N'', N'', N'', N'12/15/2199', N'12/16/2199', N'';
DECLARE @Got nvarchar(2000) = N'';
SELECT @Got = @Got + EmpNum + N' ' + CONVERT(nvarchar(10), [Date], 101) + N' ' + [Time] + N' ' + [Type] + N' '
              + ISNULL(EmployeeName, N'NULL') + N'; '
FROM @Logs ORDER BY Seq;
DECLARE @Want nvarchar(2000) = N'DTRCHK5001 12/16/2199 23:59:59 OUT NULL; DTRCHK02 12/15/2199 07:45:00 IN Santos, Ben; '
                               + N'DTRCHK01 12/15/2199 07:30:00 IN Cruz, Ana R.; ';
SET @Ok = CASE WHEN @Got = @Want THEN 1 ELSE 0 END;
EXEC #Expect N'logs: everybody, newest first, times as HH:mm:ss, names', @Ok, @Got;
DELETE FROM @Logs;
INSERT INTO @Logs ([Date], [Time], [Type], EmpNum, EmployeeName)
EXEC dbo.proc_TIMEKEEPING_GetEmployeeLogs2 N' DTRCHK02 ', N'', N'', N'', N'12/15/2199', N'12/16/2199', N'';
SET @Ok = CASE WHEN (SELECT COUNT(*) FROM @Logs) = 1 AND (SELECT MIN(EmpNum) FROM @Logs) = N'DTRCHK02' THEN 1 ELSE 0 END;
EXEC #Expect N'logs: one employee, blanks around the number', @Ok, NULL;
DELETE FROM @Logs;
INSERT INTO @Logs ([Date], [Time], [Type], EmpNum, EmployeeName)
EXEC dbo.proc_TIMEKEEPING_GetEmployeeLogs2 N'dtrchk02', N'', N'', N'', N'12/15/2199', N'12/16/2199', N'';
SET @Ok = CASE WHEN NOT EXISTS (SELECT 1 FROM @Logs) THEN 1 ELSE 0 END;
EXEC #Expect N'logs: a number in another case finds nothing', @Ok, NULL;
GO

DECLARE @Ok bit;
DECLARE @Periods TABLE (FromDate nvarchar(20), ToDate nvarchar(20));
INSERT INTO @Periods VALUES (N'2199-12-15', N'12/16/2199'), (N'12/15/2199', N'16/12/2199'), (N'', N'12/16/2199'),
                            (N'12/15/2199', N'12/16/99');
DECLARE @From nvarchar(20), @To nvarchar(20), @Refused int = 0;
DECLARE periods CURSOR LOCAL FAST_FORWARD FOR SELECT FromDate, ToDate FROM @Periods;
OPEN periods;
FETCH NEXT FROM periods INTO @From, @To;
WHILE @@FETCH_STATUS = 0
BEGIN
  BEGIN TRY
    EXEC dbo.proc_TIMEKEEPING_GetEmployeeLogs2 N'', N'', N'', N'', @From, @To, N'';
  END TRY
  BEGIN CATCH
    IF ERROR_MESSAGE() LIKE N'The period % is not of the form MM/dd/yyyy.'
      SET @Refused = @Refused + 1;
  END CATCH;
  FETCH NEXT FROM periods INTO @From, @To;
END;
CLOSE periods;
DEALLOCATE periods;
SET @Ok = CASE WHEN @Refused = 4 THEN 1 ELSE 0 END;
EXEC #Expect N'logs: a period not written month first is refused', @Ok, NULL;
GO

-- At most the 50 newest: 51 punches, one a minute from 06:00.
DELETE FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%';
DECLARE @I int = 0, @At datetime2(0), @Text nvarchar(30), @Type nvarchar(1);
WHILE @I < 51
BEGIN
  SET @At = DATEADD(minute, @I, CAST('2199-12-15T06:00:00' AS datetime2(0)));
  SET @Text = CONVERT(nvarchar(10), @At, 101) + N' ' + CONVERT(nvarchar(8), @At, 108);
  SET @Type = CASE WHEN @I % 2 = 1 THEN N'3' ELSE N'1' END;
  EXEC #Save N'DTRCHK01', @Text, @Type;
  SET @I = @I + 1;
END;
DECLARE @Logs TABLE (Seq int IDENTITY(1, 1), [Date] date, [Time] nvarchar(20), [Type] nvarchar(10), EmpNum nvarchar(100),
                     EmployeeName nvarchar(400));
INSERT INTO @Logs ([Date], [Time], [Type], EmpNum, EmployeeName)
EXEC dbo.proc_TIMEKEEPING_GetEmployeeLogs2 N'', N'', N'', N'', N'12/15/2199', N'12/15/2199', N'';
DECLARE @Ok bit = CASE WHEN (SELECT COUNT(*) FROM @Logs) = 50
                        AND (SELECT [Time] FROM @Logs WHERE Seq = 1) = N'06:50:00'
                        AND (SELECT [Time] FROM @Logs WHERE Seq = 50) = N'06:01:00' THEN 1 ELSE 0 END;
EXEC #Expect N'logs: the 50 newest and no more', @Ok, NULL;
GO

-- The time record pairs the punches, per asking computer.
DECLARE @Ok bit;
DELETE FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%';
EXEC #Save N'DTRCHK01', N'12/14/2199 17:00:00', N'3';
EXEC #Save N'DTRCHK01', N'12/15/2199 07:30:00', N'1';
EXEC #Save N'DTRCHK01', N'12/15/2199 17:15:00', N'3';
EXEC #Save N'DTRCHK01', N'12/16/2199 07:45:00', N'1';
EXEC #Save N'DTRCHK01', N'12/20/2199 07:45:00', N'1';
INSERT INTO dbo.tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut)
VALUES (N'DTRCHK01', N'dtr-check-other', '2199-12-01', '08:00:00', NULL);
DECLARE @Record TABLE (Seq int IDENTITY(1, 1), [Date] date, [Day] nvarchar(20), [Time In] nvarchar(20), [Time Out] nvarchar(20));
BEGIN TRY
  EXEC dbo.proc_TIMEKEEPING_DTRInquery_Initialized N'DTRCHK01', N'12/01/2199', N'12/16/2199';
  EXEC dbo.proc_TIMEKEEPING_DTRInquery_Initialized N'DTRCHK01', N'12/01/2199', N'12/16/2199';
  INSERT INTO @Record ([Date], [Day], [Time In], [Time Out]) EXEC dbo.proc_TIMEKEEPING_DTRInquery N'DTRCHK01';
END TRY
BEGIN CATCH
  DECLARE @Failure nvarchar(2000) = ERROR_MESSAGE();
  EXEC #Expect N'inquiry: prepared and read', 0, @Failure;
END CATCH;
DECLARE @Got nvarchar(2000) = N'';
SELECT @Got = @Got + CONVERT(nvarchar(10), [Date], 101) + N' ' + [Day] + N' ' + ISNULL([Time In], N'NULL') + N' '
              + ISNULL([Time Out], N'NULL') + N'; '
FROM @Record ORDER BY Seq;
DECLARE @Want nvarchar(2000) = N'12/14/2199 Saturday NULL 17:00:00; 12/15/2199 Sunday 07:30:00 17:15:00; '
                               + N'12/16/2199 Monday 07:45:00 NULL; ';
SET @Ok = CASE WHEN @Got = @Want THEN 1 ELSE 0 END;
EXEC #Expect N'inquiry: pairs, unmatched punches alone, prepared twice without doubling', @Ok, @Got;
DECLARE @Kept int = (SELECT COUNT(*) FROM dbo.tbcDTRInquery WHERE empnum = N'DTRCHK01' AND ComputerName = N'dtr-check-other');
SET @Ok = CASE WHEN @Kept = 1 THEN 1 ELSE 0 END;
EXEC #Expect N'inquiry: another computer''s record is left alone', @Ok, NULL;
BEGIN TRY
  EXEC dbo.proc_TIMEKEEPING_DTRInquery_Initialized N'DTRCHK01', N'2199-12-01', N'12/16/2199';
  EXEC #Expect N'inquiry: a period not written month first is refused', 0, N'accepted';
END TRY
BEGIN CATCH
  DECLARE @Message nvarchar(2000) = ERROR_MESSAGE();
  SET @Ok = CASE WHEN @Message LIKE N'The period % is not of the form MM/dd/yyyy.' THEN 1 ELSE 0 END;
  EXEC #Expect N'inquiry: a period not written month first is refused', @Ok, @Message;
END CATCH;
SET @Ok = CASE WHEN @@TRANCOUNT = 0 THEN 1 ELSE 0 END;
EXEC #Expect N'inquiry: no transaction left open', @Ok, NULL;
GO

-- Extreme dates keep their digits and their days.
DECLARE @Ok bit;
DELETE FROM dbo.tbcHandPunch WHERE empnum LIKE N'DTRCHK%';
EXEC #Save N'DTRCHK01', N'03/01/0999 07:00:05', N'1';
EXEC #Save N'DTRCHK01', N'12/31/9999 23:59:59', N'3';
DECLARE @Logs TABLE (Seq int IDENTITY(1, 1), [Date] date, [Time] nvarchar(20), [Type] nvarchar(10), EmpNum nvarchar(100),
                     EmployeeName nvarchar(400));
DECLARE @Record TABLE (Seq int IDENTITY(1, 1), [Date] date, [Day] nvarchar(20), [Time In] nvarchar(20), [Time Out] nvarchar(20));
BEGIN TRY
  INSERT INTO @Logs ([Date], [Time], [Type], EmpNum, EmployeeName)
  EXEC dbo.proc_TIMEKEEPING_GetEmployeeLogs2 N'DTRCHK01', N'', N'', N'', N'01/01/0001', N'12/31/9999', N'';
  EXEC dbo.proc_TIMEKEEPING_DTRInquery_Initialized N'DTRCHK01', N'01/01/0999', N'12/31/9999';
  INSERT INTO @Record ([Date], [Day], [Time In], [Time Out]) EXEC dbo.proc_TIMEKEEPING_DTRInquery N'DTRCHK01';
END TRY
BEGIN CATCH
  DECLARE @Failure nvarchar(2000) = ERROR_MESSAGE();
  EXEC #Expect N'extreme dates: read without error', 0, @Failure;
END CATCH;
SET @Ok = CASE WHEN (SELECT COUNT(*) FROM @Logs) = 2 AND (SELECT [Time] FROM @Logs WHERE Seq = 1) = N'23:59:59' THEN 1 ELSE 0 END;
EXEC #Expect N'extreme dates: 12/31/9999 as the to-date, both punches found', @Ok, NULL;
DECLARE @Got nvarchar(2000) = N'';
SELECT @Got = @Got + [Day] + N' ' + ISNULL([Time In], N'NULL') + N' ' + ISNULL([Time Out], N'NULL') + N'; '
FROM @Record ORDER BY Seq;
SET @Ok = CASE WHEN @Got = N'Friday 07:00:05 23:59:59; ' THEN 1 ELSE 0 END;
EXEC #Expect N'extreme dates: days before 1900 are named', @Ok, @Got;
GO

EXEC #CleanUp;
DECLARE @Line nvarchar(2400);
DECLARE results CURSOR LOCAL FAST_FORWARD FOR
  SELECT CASE WHEN Passed = 1 THEN N'ok      ' ELSE N'FAILED  ' END + CaseName
         + CASE WHEN Passed = 1 OR Detail IS NULL THEN N'' ELSE N' -- ' + Detail END
  FROM #Results ORDER BY Seq;
OPEN results;
FETCH NEXT FROM results INTO @Line;
WHILE @@FETCH_STATUS = 0
BEGIN
  PRINT @Line;
  FETCH NEXT FROM results INTO @Line;
END;
CLOSE results;
DEALLOCATE results;
DECLARE @Passed int = (SELECT COUNT(*) FROM #Results WHERE Passed = 1);
DECLARE @Failed int = (SELECT COUNT(*) FROM #Results WHERE Passed = 0);
PRINT CAST(@Passed AS nvarchar(10)) + N' passed, ' + CAST(@Failed AS nvarchar(10)) + N' failed';
IF @Failed > 0
  RAISERROR(N'The procedures do not keep the contract: %d case(s) failed.', 16, 1, @Failed);
GO
