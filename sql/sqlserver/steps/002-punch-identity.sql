-- description: punch identity: tbcHandPunch.PunchId (the kiosk's id of each punch), unique where set, the save that takes it, and the clock review of punches kept on a kiosk
-- additive: yes
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
IF COL_LENGTH(N'dbo.tbcHandPunch', N'PunchId') IS NULL
  ALTER TABLE dbo.tbcHandPunch ADD PunchId uniqueidentifier NULL;
GO
-- Why the office should review a punch forwarded from a kiosk whose clock was off (or not yet
-- synchronised), and by how many seconds the kiosk's clock was behind the server's.
IF COL_LENGTH(N'dbo.tbcHandPunch', N'ClockReview') IS NULL
  ALTER TABLE dbo.tbcHandPunch ADD ClockReview nvarchar(200) NULL, KioskClockOffset int NULL;
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes
               WHERE name = N'ux_tbcHandPunch_PunchId' AND object_id = OBJECT_ID(N'dbo.tbcHandPunch'))
  CREATE UNIQUE INDEX ux_tbcHandPunch_PunchId ON dbo.tbcHandPunch (PunchId) WHERE PunchId IS NOT NULL;
GO

-- The punch id as the procedures take it: text holding a UUID (8-4-4-4-12 hexadecimal digits);
-- NULL for anything else.
IF OBJECT_ID(N'dbo.dtr_PunchId', N'FN') IS NULL
  EXEC (N'CREATE FUNCTION dbo.dtr_PunchId (@Text nvarchar(4000)) RETURNS uniqueidentifier AS BEGIN RETURN NULL END');
GO
ALTER FUNCTION dbo.dtr_PunchId (@Text nvarchar(4000))
RETURNS uniqueidentifier
AS
BEGIN
  DECLARE @Hex nvarchar(20) = N'[0-9A-Fa-f]';
  DECLARE @Trimmed nvarchar(4000) = LTRIM(RTRIM(ISNULL(@Text, N'')));
  IF LEN(@Trimmed) <> 36
     OR @Trimmed NOT LIKE REPLICATE(@Hex, 8) + N'-' + REPLICATE(@Hex, 4) + N'-' + REPLICATE(@Hex, 4) + N'-'
                          + REPLICATE(@Hex, 4) + N'-' + REPLICATE(@Hex, 12)
    RETURN NULL;
  RETURN CONVERT(uniqueidentifier, @Trimmed);
END;
GO

-- proc_TIMEKEEPING_SaveHandPunch with the kiosk's id of the punch: a punch whose id is stored
-- already is not stored again, and the call answers as if it had saved it (a kiosk that lost the
-- answer of its first save sends the same punch again). The key-range lock taken on the id holds
-- a second session's save of the same id until this one has ended.
IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_SaveHandPunchWithId', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_SaveHandPunchWithId AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_SaveHandPunchWithId
  @EmpNum nvarchar(4000), @DateTime nvarchar(4000), @TransType nvarchar(4000), @ControlCode nvarchar(4000),
  @Terminal nvarchar(4000), @PunchId nvarchar(4000), @ClockReview nvarchar(4000) = N'',
  @ClockOffset nvarchar(4000) = N''
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  DECLARE @Id uniqueidentifier = dbo.dtr_PunchId(@PunchId);
  DECLARE @Review nvarchar(4000) = NULLIF(LTRIM(RTRIM(ISNULL(@ClockReview, N''))), N'');
  DECLARE @OffsetText nvarchar(4000) = LTRIM(RTRIM(ISNULL(@ClockOffset, N'')));
  DECLARE @Offset int;
  DECLARE @Message nvarchar(4000);
  IF @Id IS NULL
  BEGIN
    SET @Message = N'The punch id ''' + ISNULL(@PunchId, N'') + N''' is not a UUID.';
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  IF @OffsetText <> N''
  BEGIN
    IF LEN(@OffsetText) > 10 OR SUBSTRING(@OffsetText, 2, 10) LIKE N'%[^0-9]%'
       OR LEFT(@OffsetText, 1) NOT LIKE N'[-0-9]' OR @OffsetText = N'-'
    BEGIN
      SET @Message = N'The clock offset ''' + @OffsetText + N''' is not a whole number of seconds.';
      RAISERROR(N'%s', 16, 1, @Message);
      RETURN;
    END;
    SET @Offset = CONVERT(int, @OffsetText);
  END;
  BEGIN TRANSACTION;
  IF EXISTS (SELECT 1 FROM dbo.tbcHandPunch WITH (UPDLOCK, HOLDLOCK) WHERE PunchId = @Id)
  BEGIN
    COMMIT TRANSACTION;
    RETURN;
  END;
  BEGIN TRY
    EXEC dbo.proc_TIMEKEEPING_SaveHandPunch @EmpNum, @DateTime, @TransType, @ControlCode, @Terminal;
    -- The row the save just inserted (tbcHandPunch has no trigger that inserts elsewhere).
    UPDATE dbo.tbcHandPunch SET PunchId = @Id, ClockReview = LEFT(@Review, 200), KioskClockOffset = @Offset
    WHERE id = @@IDENTITY;
  END TRY
  BEGIN CATCH
    SET @Message = ERROR_MESSAGE();
    IF @@TRANCOUNT > 0
      ROLLBACK TRANSACTION;
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END CATCH;
  COMMIT TRANSACTION;
END;
GO

-- Whether the punch of that id is stored: one row, column Stored, 1 or 0.
IF OBJECT_ID(N'dbo.proc_TIMEKEEPING_HandPunchIdStored', N'P') IS NULL
  EXEC (N'CREATE PROCEDURE dbo.proc_TIMEKEEPING_HandPunchIdStored AS RETURN 0');
GO
ALTER PROCEDURE dbo.proc_TIMEKEEPING_HandPunchIdStored
  @PunchId nvarchar(4000)
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @Id uniqueidentifier = dbo.dtr_PunchId(@PunchId);
  DECLARE @Message nvarchar(4000);
  IF @Id IS NULL
  BEGIN
    SET @Message = N'The punch id ''' + ISNULL(@PunchId, N'') + N''' is not a UUID.';
    RAISERROR(N'%s', 16, 1, @Message);
    RETURN;
  END;
  SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.tbcHandPunch WHERE PunchId = @Id) THEN 1 ELSE 0 END AS Stored;
END;
GO
