-- description: privacy: the template keys in use, employees' consent to registering fingers, its settings
-- additive: yes

-- The key ids under which rows of tbcFingerPrint are sealed (never the keys): a program given
-- none of them refuses to start rather than take every finger for unregistered.
CREATE TABLE tbcTemplateKey (
  KeyId INTEGER PRIMARY KEY NOT NULL,
  AddedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);

-- One row per consent given; a withdrawal fills Withdrawn* (the row stays, as a record).
CREATE TABLE tbcFingerConsent (
  id INTEGER PRIMARY KEY,
  empnum TEXT NOT NULL,
  NoticeVersion TEXT NOT NULL CHECK (trim(NoticeVersion) <> ''),
  GivenAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  RecordedBy TEXT NOT NULL,
  RecordedOn TEXT NOT NULL,
  WithdrawnAt TEXT NULL,
  WithdrawnBy TEXT NULL
);
CREATE INDEX ix_tbcFingerConsent_empnum ON tbcFingerConsent (empnum);

-- A database upgraded keeps registering as before until the site turns consent on;
-- a new database (dtr-admin init, demo) turns it on.
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('FingerConsent', 'off');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('FingerRetentionDays', '1095');
