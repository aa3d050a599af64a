-- description: privacy: the template keys in use, employees' consent to registering fingers, its settings
-- additive: yes

-- The key ids under which rows of tbcFingerPrint are sealed (never the keys): a program given
-- none of them refuses to start rather than take every finger for unregistered.
CREATE TABLE tbcTemplateKey (
  KeyId bigint PRIMARY KEY NOT NULL,
  AddedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);

-- One row per consent given; a withdrawal fills Withdrawn* (the row stays, as a record).
CREATE TABLE tbcFingerConsent (
  id bigserial PRIMARY KEY,
  empnum varchar(20) NOT NULL,
  NoticeVersion text NOT NULL CHECK (trim(NoticeVersion) <> ''),
  GivenAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  RecordedBy text NOT NULL DEFAULT session_user,
  RecordedOn text NOT NULL,
  WithdrawnAt timestamp(0) NULL,
  WithdrawnBy text NULL
);
CREATE INDEX ix_tbcFingerConsent_empnum ON tbcFingerConsent (empnum);

-- A database upgraded keeps registering as before until the site turns consent on;
-- a new database (dtr-admin init, demo) turns it on.
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('FingerConsent', 'off');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('FingerRetentionDays', '1095');
