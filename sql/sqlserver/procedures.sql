-- The PAYROLL procedures for SQL Server 2008 or later, with the names, arguments
-- in order, result columns and refusals of docs/database.md (the same as
-- sql/postgresql/procedures.sql). Run with sqlcmd after schema.sql, or alone to
-- replace the bodies: each object is created as a stub when missing and then
-- altered, so running it again keeps the rights granted on it.
--
-- Written for what 2008 has: no CREATE OR ALTER, TRY_CONVERT, TRY_CAST, CHOOSE,
-- IIF, THROW or FORMAT (scripts/check-tsql refuses them).
--
-- Choices that hold for a site's own tables as well as for schema.sql:
-- * Arguments are taken wide (nvarchar(4000)) and trimmed here: a narrow
--   parameter would cut a longer number before it is compared.
-- * Employee numbers are compared exactly (binary collation), as on the other
--   backends, whatever the column's collation; the first, plain comparison
--   lets an index on the column be used, the binary one then decides.
-- * The number is compared through a varchar variable: against a varchar
--   column nothing is converted, against an nvarchar one only the variable is,
--   so the index is sought either way. A number that varchar cannot carry
--   unchanged matches nobody.
-- * Computer names are compared without regard to case (HOST_NAME() is the
--   workstation name the kiosk sends).
-- * Time columns travel as char(8) text "HH:mm:ss": ODBC drivers read SQL
--   Server's time type differently, text reaches every one intact, and the
--   kiosk turns it back into a time.
-- Not run by the automatic tests (no SQL Server there): scripts/check-tsql
-- parses it, and sql/sqlserver/contract-check.sql checks it on a test database.

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

IF OBJECT_ID(N'dbo.dtr_ParseDate', N'FN') IS NULL
  EXEC (N'CREATE FUNCTION dbo.dtr_ParseDate () RETURNS int AS BEGIN RETURN 0 END');
GO
-- "MM/dd/yyyy" in ASCII digits exactly, or NULL. The binary collation keeps
-- other digits (full-width, superscript) out of [0-9], so every CAST below is safe.
ALTER FUNCTION dbo.dtr_ParseDate (@Text nvarchar(4000))
RETURNS date
AS
BEGIN
  IF @Text IS NULL OR DATALENGTH(@Text) <> 20
     OR @Text COLLATE Latin1_General_100_BIN2 NOT LIKE N'[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]'
    RETURN NULL;
  DECLARE @Month int = CAST(SUBSTRING(@Text, 1, 2) AS int);
  DECLARE @Day int = CAST(SUBSTRING(@Text, 4, 2) AS int);
  DECLARE @Year int = CAST(SUBSTRING(@Text, 7, 4) AS int);
  IF @Year < 1 OR @Month < 1 OR @Month > 12 OR @Day < 1 OR @Day > 31
    RETURN NULL;
  DECLARE @At date = DATEADD(day, @Day - 1,
                             DATEADD(month, @Month - 1, DATEADD(year, @Year - 1, CONVERT(date, '00010101', 112))));
  -- 02/30 rolls over into March: no such day.
  IF MONTH(@At) <> @Month
    RETURN NULL;
  RETURN @At;
END
GO

IF OBJECT_ID(N'dbo.dtr_ParseDateTime', N'FN') IS NULL
  EXEC (N'CREATE FUNCTION dbo.dtr_ParseDateTime () RETURNS int AS BEGIN RETURN 0 END');
GO
-- "MM/dd/yyyy HH:mm:ss" (24-hour clock) in ASCII digits exactly, or NULL.
ALTER FUNCTION dbo.dtr_ParseDateTime (@Text nvarchar(4000))
RETURNS datetime2(0)
AS
BEGIN
  IF @Text IS NULL OR DATALENGTH(@Text) <> 38
     OR @Text COLLATE Latin1_General_100_BIN2
        NOT LIKE N'[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
    RETURN NULL;
  DECLARE @Day date = dbo.dtr_ParseDate(LEFT(@Text, 10));
  DECLARE @Hour int = CAST(SUBSTRING(@Text, 12, 2) AS int);
  DECLARE @Minute int = CAST(SUBSTRING(@Text, 15, 2) AS int);
  DECLARE @Second int = CAST(SUBSTRING(@Text, 18, 2) AS int);
  IF @Day IS NULL OR @Hour > 23 OR @Minute > 59 OR @Second > 59
    RETURN NULL;
  RETURN DATEADD(second, @Hour * 3600 + @Minute * 60 + @Second, CAST(@Day AS datetime2(0)));
END
GO

IF OBJECT_ID(N'dbo.dtr_ControlCode', N'FN') IS NULL
  EXEC (N'CREATE FUNCTION dbo.dtr_ControlCode () RETURNS int AS BEGIN RETURN 0 END');
GO
-- transaction code + yyyyMMdd + ((hour * 3600 + minute * 60 + second) * 97 + yyyyMMdd) mod 9999991;
-- yyyyMMdd keeps its leading zeros before the year 1000.
ALTER FUNCTION dbo.dtr_ControlCode (@TransType nvarchar(10), @At datetime2(0))
RETURNS nvarchar(40)
AS
BEGIN
  DECLARE @Ymd int = YEAR(@At) * 10000 + MONTH(@At) * 100 + DAY(@At);
  DECLARE @Check bigint = ((CAST(DATEPART(hour, @At) AS bigint) * 3600 + DATEPART(minute, @At) * 60
                            + DATEPART(second, @At)) * 97 + @Ymd) % 9999991;
  RETURN @TransType + RIGHT(N'0000000' + CAST(@Ymd AS nvarchar(8)), 8) + CAST(@Check AS nvarchar(20));
END
GO

IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_Search_ComputerName', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_Search_ComputerName AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_Search_ComputerName
AS
BEGIN
  SET NOCOUNT ON;
  SELECT ComputerName, SaveAs FROM dbo.tbcTerminal
  WHERE ComputerName COLLATE Latin1_General_100_CI_AS = HOST_NAME()
  ORDER BY id;
END
GO

IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_GetEmployeeLogs2', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_GetEmployeeLogs2 AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_GetEmployeeLogs2
  @EmpNum nvarchar(4000), @Unused2 nvarchar(4000), @Unused3 nvarchar(4000), @Unused4 nvarchar(4000),
  @FromDate nvarchar(4000), @ToDate nvarchar(4000), @Unused7 nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Wanted nvarchar(4000) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @Emp varchar(4000) = @Wanted;
  DECLARE @Carried bit = CASE WHEN CAST(@Emp AS nvarchar(4000)) COLLATE Latin1_General_100_BIN2 = @Wanted
                              THEN 1 ELSE 0 END;
  DECLARE @From date = dbo.dtr_ParseDate(@FromDate);
  DECLARE @To date = dbo.dtr_ParseDate(@ToDate);
  IF @From IS NULL OR @To IS NULL
  BEGIN
    DECLARE @Message nvarchar(4000) = N'The period ' + ISNULL(@FromDate, N'') + N' - ' + ISNULL(@ToDate, N'')
                                      + N' is not of the form MM/dd/yyyy.';
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  -- The last second of the to-date, not the next day's midnight: 12/31/9999 has no next day.
  DECLARE @FromAt datetime2(0) = CAST(@From AS datetime2(0));
  DECLARE @ToLast datetime2(0) = DATEADD(second, 86399, CAST(@To AS datetime2(0)));
  -- Two statements, not "@Emp = '' OR ...": each keeps a plan that seeks its own index.
  IF @Wanted = N''
    SELECT TOP (50)
           CAST(p.TransDate AS date) AS [Date],
           CONVERT(char(8), p.TransDate, 108) AS [Time],
           CASE WHEN p.TransType = '1' THEN N'IN' ELSE N'OUT' END AS [Type],
           p.empnum AS EmpNum,
           CASE WHEN m.empnum IS NULL THEN NULL
                ELSE LTRIM(RTRIM(m.Lastname)) + N', ' + LTRIM(RTRIM(m.Firstname))
                     + CASE WHEN LTRIM(RTRIM(ISNULL(m.MiddleName, N''))) = N'' THEN N''
                            ELSE N' ' + LEFT(LTRIM(m.MiddleName), 1) + N'.' END
           END AS EmployeeName
    FROM dbo.tbcHandPunch p
    LEFT JOIN dbo.tbpMaster m
      ON m.empnum = p.empnum
     AND m.empnum COLLATE Latin1_General_100_BIN2 = p.empnum COLLATE Latin1_General_100_BIN2
    WHERE p.TransDate >= @FromAt AND p.TransDate <= @ToLast
    ORDER BY p.TransDate DESC, p.id DESC;
  ELSE
    SELECT TOP (50)
           CAST(p.TransDate AS date) AS [Date],
           CONVERT(char(8), p.TransDate, 108) AS [Time],
           CASE WHEN p.TransType = '1' THEN N'IN' ELSE N'OUT' END AS [Type],
           p.empnum AS EmpNum,
           CASE WHEN m.empnum IS NULL THEN NULL
                ELSE LTRIM(RTRIM(m.Lastname)) + N', ' + LTRIM(RTRIM(m.Firstname))
                     + CASE WHEN LTRIM(RTRIM(ISNULL(m.MiddleName, N''))) = N'' THEN N''
                            ELSE N' ' + LEFT(LTRIM(m.MiddleName), 1) + N'.' END
           END AS EmployeeName
    FROM dbo.tbcHandPunch p
    LEFT JOIN dbo.tbpMaster m
      ON m.empnum = p.empnum
     AND m.empnum COLLATE Latin1_General_100_BIN2 = p.empnum COLLATE Latin1_General_100_BIN2
    WHERE p.empnum = @Emp AND p.empnum COLLATE Latin1_General_100_BIN2 = @Emp AND @Carried = 1
      AND p.TransDate >= @FromAt AND p.TransDate <= @ToLast
    ORDER BY p.TransDate DESC, p.id DESC;
END
GO

IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch @EmpNum nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Wanted nvarchar(4000) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @Emp varchar(4000) = @Wanted;
  DECLARE @Carried bit = CASE WHEN CAST(@Emp AS nvarchar(4000)) COLLATE Latin1_General_100_BIN2 = @Wanted
                              THEN 1 ELSE 0 END;
  SELECT TOP (1) TransDate AS Transdate, TransType, Terminal FROM dbo.tbcHandPunch
  WHERE empnum = @Emp AND empnum COLLATE Latin1_General_100_BIN2 = @Emp AND @Carried = 1
  ORDER BY TransDate DESC, id DESC;
END
GO

IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_SaveHandPunch', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_SaveHandPunch AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_SaveHandPunch
  @EmpNum nvarchar(4000), @DateTime nvarchar(4000), @TransType nvarchar(4000), @ControlCode nvarchar(4000),
  @Terminal nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  -- A value longer than its column fails the insert instead of being cut.
  SET ANSI_WARNINGS ON;
  DECLARE @Wanted nvarchar(4000) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @Emp varchar(4000) = @Wanted;
  DECLARE @Carried bit = CASE WHEN CAST(@Emp AS nvarchar(4000)) COLLATE Latin1_General_100_BIN2 = @Wanted
                              THEN 1 ELSE 0 END;
  DECLARE @Type nvarchar(4000) = LTRIM(RTRIM(ISNULL(@TransType, N'')));
  DECLARE @At datetime2(0) = dbo.dtr_ParseDateTime(@DateTime);
  DECLARE @Expected nvarchar(40);
  DECLARE @Message nvarchar(4000);
  IF @Wanted = N''
    SET @Message = N'The employee number is empty.';
  ELSE IF @At IS NULL
    SET @Message = N'The punch time ''' + ISNULL(@DateTime, N'') + N''' is not of the form MM/dd/yyyy HH:mm:ss.';
  ELSE IF @Type COLLATE Latin1_General_100_BIN2 NOT IN (N'1', N'3')
    SET @Message = N'The transaction type ''' + @Type + N''' is neither 1 nor 3.';
  ELSE
  BEGIN
    SET @Expected = dbo.dtr_ControlCode(@Type, @At);
    -- Exactly: "=" on text ignores trailing blanks, the lengths do not.
    IF @ControlCode IS NULL OR DATALENGTH(@ControlCode) <> DATALENGTH(@Expected)
       OR @ControlCode COLLATE Latin1_General_100_BIN2 <> @Expected
      SET @Message = N'The control code ''' + ISNULL(@ControlCode, N'') + N''' does not agree with the punch.';
    ELSE IF @Carried = 0
            OR (NOT EXISTS (SELECT 1 FROM dbo.tbpMaster
                            WHERE (empnum = @Emp AND empnum COLLATE Latin1_General_100_BIN2 = @Emp)
                               OR (MachineNum = @Emp AND MachineNum COLLATE Latin1_General_100_BIN2 = @Emp))
                AND NOT EXISTS (SELECT 1 FROM dbo.tbcMaster
                                WHERE (empnum = @Emp AND empnum COLLATE Latin1_General_100_BIN2 = @Emp)
                                   OR (MachineNum = @Emp AND MachineNum COLLATE Latin1_General_100_BIN2 = @Emp)))
      SET @Message = N'Employee ' + @Wanted + N' is not in the employee masters.';
  END;
  IF @Message IS NOT NULL
  BEGIN
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  INSERT INTO dbo.tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal)
  VALUES (@Wanted, @At, @Type, @ControlCode, ISNULL(@Terminal, N''));
END
GO

IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_DTRInquery_Initialized', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_DTRInquery_Initialized AS RETURN 0');
GO
-- The punches are read and paired before the transaction, which then only
-- replaces this computer's rows. XACT_ABORT rolls the transaction back on any
-- error, a client's timeout included, so that none is left open on the
-- kiosk's connection to swallow its later punches.
ALTER PROCEDURE dbo.proc_TIMEKEEPING_DTRInquery_Initialized
  @EmpNum nvarchar(4000), @FromDate nvarchar(4000), @ToDate nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  SET ANSI_WARNINGS ON;
  DECLARE @Wanted nvarchar(4000) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @Emp varchar(4000) = @Wanted;
  DECLARE @Carried bit = CASE WHEN CAST(@Emp AS nvarchar(4000)) COLLATE Latin1_General_100_BIN2 = @Wanted
                              THEN 1 ELSE 0 END;
  DECLARE @From date = dbo.dtr_ParseDate(@FromDate);
  DECLARE @To date = dbo.dtr_ParseDate(@ToDate);
  DECLARE @Computer nvarchar(128) = HOST_NAME();
  DECLARE @Message nvarchar(4000);
  IF @From IS NULL OR @To IS NULL
  BEGIN
    SET @Message = N'The period ' + ISNULL(@FromDate, N'') + N' - ' + ISNULL(@ToDate, N'')
                   + N' is not of the form MM/dd/yyyy.';
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  DECLARE @FromAt datetime2(0) = CAST(@From AS datetime2(0));
  DECLARE @ToLast datetime2(0) = DATEADD(second, 86399, CAST(@To AS datetime2(0)));

  -- The identity numbers the punches in the ORDER BY's order.
  DECLARE @Punches TABLE (Seq int IDENTITY(1, 1) PRIMARY KEY, At datetime2(0) NOT NULL, TransType char(1) NOT NULL);
  INSERT INTO @Punches (At, TransType)
  SELECT TransDate, TransType FROM dbo.tbcHandPunch
  WHERE empnum = @Emp AND empnum COLLATE Latin1_General_100_BIN2 = @Emp AND @Carried = 1
    AND TransDate >= @FromAt AND TransDate <= @ToLast
  ORDER BY TransDate, id;

  -- Each TIME IN takes the punch right after it when that is a TIME OUT; a
  -- TIME OUT not taken so makes a row of its own.
  DECLARE @Pairs TABLE (Seq int NOT NULL PRIMARY KEY, WorkDate date NOT NULL, TimeIn time(0) NULL, TimeOut time(0) NULL);
  INSERT INTO @Pairs (Seq, WorkDate, TimeIn, TimeOut)
  SELECT i.Seq, CAST(i.At AS date), CAST(i.At AS time(0)), CAST(o.At AS time(0))
  FROM @Punches i LEFT JOIN @Punches o ON o.Seq = i.Seq + 1 AND o.TransType <> '1'
  WHERE i.TransType = '1';
  INSERT INTO @Pairs (Seq, WorkDate, TimeIn, TimeOut)
  SELECT o.Seq, CAST(o.At AS date), NULL, CAST(o.At AS time(0))
  FROM @Punches o LEFT JOIN @Punches i ON i.Seq = o.Seq - 1 AND i.TransType = '1'
  WHERE o.TransType <> '1' AND i.Seq IS NULL;

  BEGIN TRY
    BEGIN TRANSACTION;
    DELETE FROM dbo.tbcDTRInquery
    WHERE empnum = @Emp AND empnum COLLATE Latin1_General_100_BIN2 = @Emp AND @Carried = 1
      AND ComputerName COLLATE Latin1_General_100_CI_AS = @Computer;
    INSERT INTO dbo.tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut)
    SELECT @Wanted, @Computer, WorkDate, TimeIn, TimeOut FROM @Pairs ORDER BY Seq;
    COMMIT TRANSACTION;
  END TRY
  BEGIN CATCH
    IF @@TRANCOUNT > 0
      ROLLBACK TRANSACTION;
    SET @Message = ERROR_MESSAGE();
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END CATCH;
END
GO

IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_DTRInquery', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_DTRInquery AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_DTRInquery @EmpNum nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Wanted nvarchar(4000) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @Emp varchar(4000) = @Wanted;
  DECLARE @Carried bit = CASE WHEN CAST(@Emp AS nvarchar(4000)) COLLATE Latin1_General_100_BIN2 = @Wanted
                              THEN 1 ELSE 0 END;
  -- 1 January 1900 was a Monday; DATENAME would follow the session's language. The
  -- remainder is made positive so that days before 1900 are named too.
  SELECT WorkDate AS [Date],
         CASE (DATEDIFF(day, CONVERT(date, '19000101', 112), WorkDate) % 7 + 7) % 7
           WHEN 0 THEN N'Monday' WHEN 1 THEN N'Tuesday' WHEN 2 THEN N'Wednesday' WHEN 3 THEN N'Thursday'
           WHEN 4 THEN N'Friday' WHEN 5 THEN N'Saturday' ELSE N'Sunday' END AS [Day],
         CONVERT(char(8), TimeIn, 108) AS [Time In],
         CONVERT(char(8), TimeOut, 108) AS [Time Out]
  FROM dbo.tbcDTRInquery
  WHERE empnum = @Emp AND empnum COLLATE Latin1_General_100_BIN2 = @Emp AND @Carried = 1
    AND ComputerName COLLATE Latin1_General_100_CI_AS = HOST_NAME()
  ORDER BY WorkDate, TimeIn, id;
END
GO
