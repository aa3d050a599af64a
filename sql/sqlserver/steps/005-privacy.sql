-- description: privacy: the template keys in use, employees' consent to registering fingers, its settings
-- additive: yes

-- The key ids under which rows of tbcFingerPrint are sealed (never the keys): a program given
-- none of them refuses to start rather than take every finger for unregistered.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

CREATE TABLE tbcTemplateKey (
  KeyId bigint NOT NULL PRIMARY KEY,
  AddedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME()
);

-- One row per consent given; a withdrawal fills Withdrawn* (the row stays, as a record).
CREATE TABLE tbcFingerConsent (
  id bigint IDENTITY(1,1) NOT NULL PRIMARY KEY,
  empnum nvarchar(20) NOT NULL,
  NoticeVersion nvarchar(100) NOT NULL CHECK (LTRIM(RTRIM(NoticeVersion)) <> N''),
  GivenAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),
  RecordedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME(),
  RecordedOn nvarchar(128) NOT NULL,
  WithdrawnAt datetime2(0) NULL,
  WithdrawnBy nvarchar(128) NULL
);
CREATE INDEX ix_tbcFingerConsent_empnum ON tbcFingerConsent (empnum);

-- A database upgraded keeps registering as before until the site turns consent on;
-- a new database (dtr-admin init, demo) turns it on.
INSERT INTO tbcOfficeSetting (Name, Value) VALUES (N'FingerConsent', N'off');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES (N'FingerRetentionDays', N'1095');
GO
