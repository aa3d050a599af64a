-- The PAYROLL procedures for SQL Server 2016 SP1 or later (CREATE OR ALTER), with the names,
-- arguments in order, result columns and refusals of docs/database.md (the
-- same as sql/postgresql/procedures.sql). Run with sqlcmd after schema.sql.
-- Not exercised by the automatic tests: no SQL Server runs in CI.

CREATE OR ALTER FUNCTION dbo.dtr_ParseDate (@Text nvarchar(50))
RETURNS date
AS
BEGIN
  IF @Text IS NULL OR @Text NOT LIKE N'[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]'
    RETURN NULL;
  RETURN TRY_CONVERT(date, @Text, 101);
END
GO

CREATE OR ALTER FUNCTION dbo.dtr_ParseDateTime (@Text nvarchar(50))
RETURNS datetime2(0)
AS
BEGIN
  IF @Text IS NULL
     OR @Text NOT LIKE N'[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'
     OR TRY_CAST(SUBSTRING(@Text, 12, 2) AS int) IS NULL OR TRY_CAST(SUBSTRING(@Text, 12, 2) AS int) > 23
    RETURN NULL;
  DECLARE @Day date = dbo.dtr_ParseDate(LEFT(@Text, 10));
  IF @Day IS NULL
    RETURN NULL;
  RETURN DATEADD(second, CAST(SUBSTRING(@Text, 12, 2) AS int) * 3600 + CAST(SUBSTRING(@Text, 15, 2) AS int) * 60
                         + CAST(SUBSTRING(@Text, 18, 2) AS int), CAST(@Day AS datetime2(0)));
END
GO

-- transaction code + yyyyMMdd + ((hour * 3600 + minute * 60 + second) * 97 + yyyyMMdd) mod 9999991
CREATE OR ALTER FUNCTION dbo.dtr_ControlCode (@TransType nvarchar(10), @At datetime2(0))
RETURNS nvarchar(40)
AS
BEGIN
  DECLARE @Ymd bigint = YEAR(@At) * 10000 + MONTH(@At) * 100 + DAY(@At);
  DECLARE @Check bigint = ((CAST(DATEPART(hour, @At) AS bigint) * 3600 + DATEPART(minute, @At) * 60
                            + DATEPART(second, @At)) * 97 + @Ymd) % 9999991;
  RETURN @TransType + CAST(@Ymd AS nvarchar(8)) + CAST(@Check AS nvarchar(20));
END
GO

CREATE OR ALTER PROCEDURE dbo.proc_TIMEKEEPING_Search_ComputerName
AS
BEGIN
  SET NOCOUNT ON;
  SELECT ComputerName, SaveAs FROM tbcTerminal WHERE ComputerName = HOST_NAME() ORDER BY id;
END
GO

CREATE OR ALTER PROCEDURE dbo.proc_TIMEKEEPING_GetEmployeeLogs2
  @EmpNum nvarchar(20), @Unused2 nvarchar(50), @Unused3 nvarchar(50), @Unused4 nvarchar(50),
  @FromDate nvarchar(50), @ToDate nvarchar(50), @Unused7 nvarchar(50)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Emp nvarchar(20) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @From date = dbo.dtr_ParseDate(@FromDate);
  DECLARE @To date = dbo.dtr_ParseDate(@ToDate);
  IF @From IS NULL OR @To IS NULL
  BEGIN
    DECLARE @Message nvarchar(200) = N'The period ' + ISNULL(@FromDate, N'') + N' - ' + ISNULL(@ToDate, N'')
                                     + N' is not of the form MM/dd/yyyy.';
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  SELECT TOP (500)
         CAST(p.TransDate AS date) AS [Date],
         CAST(p.TransDate AS time(0)) AS [Time],
         CASE WHEN p.TransType = '1' THEN N'IN' ELSE N'OUT' END AS [Type],
         p.empnum AS EmpNum,
         CASE WHEN m.empnum IS NULL THEN NULL
              ELSE LTRIM(RTRIM(m.Lastname)) + N', ' + LTRIM(RTRIM(m.Firstname))
                   + CASE WHEN LTRIM(RTRIM(ISNULL(m.MiddleName, N''))) = N'' THEN N''
                          ELSE N' ' + LEFT(LTRIM(m.MiddleName), 1) + N'.' END
         END AS EmployeeName
  FROM tbcHandPunch p LEFT JOIN tbpMaster m ON m.empnum = p.empnum
  WHERE p.TransDate >= @From AND p.TransDate < DATEADD(day, 1, CAST(@To AS datetime2(0)))
    AND (@Emp = N'' OR p.empnum = @Emp)
  ORDER BY p.TransDate DESC, p.id DESC;
END
GO

CREATE OR ALTER PROCEDURE dbo.proc_TIMEKEEPING_GetEmployeeLastHandPunch @EmpNum nvarchar(20)
AS
BEGIN
  SET NOCOUNT ON;
  SELECT TOP (1) TransDate AS Transdate, TransType, Terminal FROM tbcHandPunch
  WHERE empnum = LTRIM(RTRIM(ISNULL(@EmpNum, N'')))
  ORDER BY TransDate DESC, id DESC;
END
GO

CREATE OR ALTER PROCEDURE dbo.proc_TIMEKEEPING_SaveHandPunch
  @EmpNum nvarchar(20), @DateTime nvarchar(50), @TransType nvarchar(10), @ControlCode nvarchar(40),
  @Terminal nvarchar(50)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Emp nvarchar(20) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @Type nvarchar(10) = LTRIM(RTRIM(ISNULL(@TransType, N'')));
  DECLARE @At datetime2(0) = dbo.dtr_ParseDateTime(@DateTime);
  DECLARE @Message nvarchar(400);
  IF @Emp = N''
    SET @Message = N'The employee number is empty.';
  ELSE IF @At IS NULL
    SET @Message = N'The punch time ''' + ISNULL(@DateTime, N'') + N''' is not of the form MM/dd/yyyy HH:mm:ss.';
  ELSE IF @Type NOT IN (N'1', N'3')
    SET @Message = N'The transaction type ''' + @Type + N''' is neither 1 nor 3.';
  ELSE IF @ControlCode IS NULL OR @ControlCode <> dbo.dtr_ControlCode(@Type, @At)
    SET @Message = N'The control code ''' + ISNULL(@ControlCode, N'') + N''' does not agree with the punch.';
  ELSE IF NOT EXISTS (SELECT 1 FROM tbpMaster WHERE empnum = @Emp OR MachineNum = @Emp)
          AND NOT EXISTS (SELECT 1 FROM tbcMaster WHERE empnum = @Emp OR MachineNum = @Emp)
    SET @Message = N'Employee ' + @Emp + N' is not in the employee masters.';
  IF @Message IS NOT NULL
  BEGIN
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal)
  VALUES (@Emp, @At, @Type, @ControlCode, ISNULL(@Terminal, N''));
END
GO

CREATE OR ALTER PROCEDURE dbo.proc_TIMEKEEPING_DTRInquery_Initialized
  @EmpNum nvarchar(20), @FromDate nvarchar(50), @ToDate nvarchar(50)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Emp nvarchar(20) = LTRIM(RTRIM(ISNULL(@EmpNum, N'')));
  DECLARE @From date = dbo.dtr_ParseDate(@FromDate);
  DECLARE @To date = dbo.dtr_ParseDate(@ToDate);
  DECLARE @Computer nvarchar(128) = HOST_NAME();
  IF @From IS NULL OR @To IS NULL
  BEGIN
    DECLARE @Message nvarchar(200) = N'The period ' + ISNULL(@FromDate, N'') + N' - ' + ISNULL(@ToDate, N'')
                                     + N' is not of the form MM/dd/yyyy.';
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  BEGIN TRANSACTION;
  DELETE FROM tbcDTRInquery WHERE empnum = @Emp AND ComputerName = @Computer;
  DECLARE @At datetime2(0), @Type char(1), @OpenId int = NULL;
  DECLARE punches CURSOR LOCAL FAST_FORWARD FOR
    SELECT TransDate, TransType FROM tbcHandPunch
    WHERE empnum = @Emp AND TransDate >= @From AND TransDate < DATEADD(day, 1, CAST(@To AS datetime2(0)))
    ORDER BY TransDate, id;
  OPEN punches;
  FETCH NEXT FROM punches INTO @At, @Type;
  WHILE @@FETCH_STATUS = 0
  BEGIN
    IF @Type = '1'
    BEGIN
      INSERT INTO tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut)
      VALUES (@Emp, @Computer, CAST(@At AS date), CAST(@At AS time(0)), NULL);
      SET @OpenId = SCOPE_IDENTITY();
    END
    ELSE IF @OpenId IS NOT NULL
    BEGIN
      UPDATE tbcDTRInquery SET TimeOut = CAST(@At AS time(0)) WHERE id = @OpenId;
      SET @OpenId = NULL;
    END
    ELSE
      INSERT INTO tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut)
      VALUES (@Emp, @Computer, CAST(@At AS date), NULL, CAST(@At AS time(0)));
    FETCH NEXT FROM punches INTO @At, @Type;
  END;
  CLOSE punches;
  DEALLOCATE punches;
  COMMIT TRANSACTION;
END
GO

CREATE OR ALTER PROCEDURE dbo.proc_TIMEKEEPING_DTRInquery @EmpNum nvarchar(20)
AS
BEGIN
  SET NOCOUNT ON;
  -- 1 January 1900 was a Monday; DATENAME would follow the session's language.
  SELECT WorkDate AS [Date],
         CHOOSE(DATEDIFF(day, '19000101', WorkDate) % 7 + 1, N'Monday', N'Tuesday', N'Wednesday', N'Thursday',
                N'Friday', N'Saturday', N'Sunday') AS [Day],
         TimeIn AS [Time In], TimeOut AS [Time Out]
  FROM tbcDTRInquery
  WHERE empnum = LTRIM(RTRIM(ISNULL(@EmpNum, N''))) AND ComputerName = HOST_NAME()
  ORDER BY WorkDate, TimeIn, id;
END
GO
