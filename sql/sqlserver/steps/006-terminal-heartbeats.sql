-- description: terminal heartbeats (one row per terminal, updated in place) and refused punch attempts, with the procedures that write them
-- additive: yes
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
-- What each kiosk last reported of itself. The calling computer is HOST_NAME(); LastSeen and
-- ClockOffset are the server's own measure (seconds the kiosk's clock is ahead, negative behind).
CREATE TABLE dbo.tbcTerminalHeartbeat (
  ComputerName nvarchar(128) COLLATE Latin1_General_100_CI_AS NOT NULL PRIMARY KEY,
  ProgramVersion nvarchar(50) NOT NULL,
  StartedAt datetime2(0) NULL,
  ReaderState nvarchar(20) NOT NULL CHECK (ReaderState IN (N'connected', N'disconnected', N'none')),
  ReaderDevice nvarchar(200) NULL,
  ClockOffset int NOT NULL,
  Backlog int NOT NULL DEFAULT 0,
  OldestBacklog datetime2(0) NULL,
  LastPunch datetime2(0) NULL,
  IntervalSeconds int NOT NULL,
  LastSeen datetime2(0) NOT NULL
);

-- Every attempt a kiosk refused; never an image or a template. Kept RefusedAttemptDays days.
CREATE TABLE dbo.tbcRefusedAttempt (
  id int IDENTITY(1, 1) PRIMARY KEY,
  ComputerName nvarchar(128) NOT NULL,
  AttemptedAt datetime2(0) NOT NULL,
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NULL,
  TransType nvarchar(10) NULL,
  Reason nvarchar(40) NOT NULL CHECK (Reason IN (N'finger not matched', N'unknown number', N'too soon',
                                                 N'repeat not confirmed', N'reader fault', N'database fault')),
  RecordedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME()
);
CREATE INDEX ix_tbcRefusedAttempt_AttemptedAt ON dbo.tbcRefusedAttempt (AttemptedAt);
CREATE INDEX ix_tbcRefusedAttempt_empnum ON dbo.tbcRefusedAttempt (empnum);
INSERT INTO dbo.tbcOfficeSetting (Name, Value) VALUES (N'RefusedAttemptDays', N'90');
GO

-- A kiosk's heartbeat (see docs/database.md): a computer that is not a registered terminal is refused.
IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_TerminalHeartbeat', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_TerminalHeartbeat AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_TerminalHeartbeat
  @Version nvarchar(4000), @Started nvarchar(4000), @ReaderState nvarchar(4000), @ReaderDevice nvarchar(4000),
  @KioskTime nvarchar(4000), @Backlog nvarchar(4000), @OldestBacklog nvarchar(4000), @LastPunch nvarchar(4000),
  @Interval nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  DECLARE @Terminal nvarchar(128) = (SELECT TOP 1 ComputerName FROM dbo.tbcTerminal
                                     WHERE ComputerName COLLATE Latin1_General_100_CI_AS = HOST_NAME() ORDER BY id);
  DECLARE @Now datetime2(0) = SYSDATETIME();
  DECLARE @At datetime2(0) = dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@KioskTime, N''))));
  DECLARE @State nvarchar(4000) = LOWER(LTRIM(RTRIM(ISNULL(@ReaderState, N''))));
  DECLARE @BacklogText nvarchar(4000) = LTRIM(RTRIM(ISNULL(@Backlog, N'')));
  DECLARE @IntervalText nvarchar(4000) = LTRIM(RTRIM(ISNULL(@Interval, N'')));
  DECLARE @Offset bigint;
  DECLARE @Message nvarchar(4000);
  IF @Terminal IS NULL
    SET @Message = N'Computer ' + ISNULL(HOST_NAME(), N'') + N' is not a registered terminal: its heartbeat is refused.';
  ELSE IF @At IS NULL
    SET @Message = N'The kiosk time ''' + ISNULL(@KioskTime, N'') + N''' is not of the form MM/dd/yyyy HH:mm:ss.';
  ELSE IF @State NOT IN (N'connected', N'disconnected', N'none')
    SET @Message = N'The reader state ''' + ISNULL(@ReaderState, N'') + N''' is not connected, disconnected or none.';
  ELSE IF @BacklogText LIKE N'%[^0-9]%' OR LEN(@BacklogText) > 9
    SET @Message = N'The backlog ''' + @BacklogText + N''' is not a whole number.';
  ELSE IF @IntervalText LIKE N'%[^0-9]%' OR LEN(@IntervalText) > 9
    SET @Message = N'The interval ''' + @IntervalText + N''' is not a whole number.';
  IF @Message IS NOT NULL
  BEGIN
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  SET @Offset = DATEDIFF_BIG(second, @Now, @At);
  IF @Offset > 2000000000 SET @Offset = 2000000000;
  IF @Offset < -2000000000 SET @Offset = -2000000000;
  MERGE dbo.tbcTerminalHeartbeat WITH (HOLDLOCK) AS h
  USING (SELECT @Terminal AS ComputerName) AS s ON h.ComputerName = s.ComputerName
  WHEN MATCHED THEN UPDATE SET
    ProgramVersion = LEFT(LTRIM(RTRIM(ISNULL(@Version, N''))), 50),
    StartedAt = dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@Started, N'')))),
    ReaderState = @State, ReaderDevice = NULLIF(LEFT(LTRIM(RTRIM(ISNULL(@ReaderDevice, N''))), 200), N''),
    ClockOffset = CONVERT(int, @Offset), Backlog = CONVERT(int, NULLIF(@BacklogText, N'')),
    OldestBacklog = dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@OldestBacklog, N'')))),
    LastPunch = dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@LastPunch, N'')))),
    IntervalSeconds = ISNULL(CONVERT(int, NULLIF(@IntervalText, N'')), 30), LastSeen = @Now
  WHEN NOT MATCHED THEN INSERT (ComputerName, ProgramVersion, StartedAt, ReaderState, ReaderDevice, ClockOffset,
                                Backlog, OldestBacklog, LastPunch, IntervalSeconds, LastSeen)
    VALUES (@Terminal, LEFT(LTRIM(RTRIM(ISNULL(@Version, N''))), 50),
            dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@Started, N'')))), @State,
            NULLIF(LEFT(LTRIM(RTRIM(ISNULL(@ReaderDevice, N''))), 200), N''), CONVERT(int, @Offset),
            ISNULL(CONVERT(int, NULLIF(@BacklogText, N'')), 0),
            dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@OldestBacklog, N'')))),
            dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@LastPunch, N'')))),
            ISNULL(CONVERT(int, NULLIF(@IntervalText, N'')), 30), @Now);
END;
GO

-- An attempt the kiosk refused: a computer that is not a registered terminal is refused.
IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_RecordRefusedAttempt', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_RecordRefusedAttempt AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_RecordRefusedAttempt
  @AttemptedAt nvarchar(4000), @EmpNum nvarchar(4000), @TransType nvarchar(4000), @Reason nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Terminal nvarchar(128) = (SELECT TOP 1 ComputerName FROM dbo.tbcTerminal
                                     WHERE ComputerName COLLATE Latin1_General_100_CI_AS = HOST_NAME() ORDER BY id);
  DECLARE @At datetime2(0) = dbo.dtr_ParseDateTime(LTRIM(RTRIM(ISNULL(@AttemptedAt, N''))));
  DECLARE @Why nvarchar(4000) = LTRIM(RTRIM(ISNULL(@Reason, N'')));
  DECLARE @Message nvarchar(4000);
  IF @Terminal IS NULL
    SET @Message = N'Computer ' + ISNULL(HOST_NAME(), N'')
                   + N' is not a registered terminal: its refused attempt is not recorded.';
  ELSE IF @At IS NULL
    SET @Message = N'The attempt time ''' + ISNULL(@AttemptedAt, N'') + N''' is not of the form MM/dd/yyyy HH:mm:ss.';
  ELSE IF @Why NOT IN (N'finger not matched', N'unknown number', N'too soon', N'repeat not confirmed',
                       N'reader fault', N'database fault')
    SET @Message = N'The reason ''' + @Why + N''' is not one a refused attempt is recorded with.';
  IF @Message IS NOT NULL
  BEGIN
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  INSERT INTO dbo.tbcRefusedAttempt (ComputerName, AttemptedAt, empnum, TransType, Reason)
  VALUES (@Terminal, @At, NULLIF(LEFT(LTRIM(RTRIM(ISNULL(@EmpNum, N''))), 20), N''),
          NULLIF(LEFT(LTRIM(RTRIM(ISNULL(@TransType, N''))), 10), N''), @Why);
END;
GO
