-- description: shifts, department work weeks, employees' own assignments, holidays and their kinds, the rounding policy
-- additive: yes

-- Times of day are "HH:mm" text; dates "yyyy-MM-dd" text. Minutes are whole minutes.
-- BreakKind: 'fixed' (always deducted) or 'worked' (deducted after BreakAfter minutes at work).
-- OvertimeKind: 'end' (after the shift's end) or 'worked' (after OvertimeAfter worked minutes).
CREATE TABLE tbcShift (
  Code TEXT PRIMARY KEY CHECK (trim(Code) <> ''),
  StartTime TEXT NOT NULL,
  EndTime TEXT NOT NULL,
  LateGrace INTEGER NOT NULL DEFAULT 0 CHECK (LateGrace >= 0),
  EarlyGrace INTEGER NOT NULL DEFAULT 0 CHECK (EarlyGrace >= 0),
  BreakKind TEXT NOT NULL DEFAULT 'fixed' CHECK (BreakKind IN ('fixed', 'worked')),
  BreakMinutes INTEGER NOT NULL DEFAULT 0 CHECK (BreakMinutes >= 0),
  BreakAfter INTEGER NOT NULL DEFAULT 0 CHECK (BreakAfter >= 0),
  OvertimeKind TEXT NOT NULL DEFAULT 'end' CHECK (OvertimeKind IN ('end', 'worked')),
  OvertimeAfter INTEGER NOT NULL DEFAULT 0 CHECK (OvertimeAfter >= 0),
  OvertimeCap INTEGER NOT NULL DEFAULT 0 CHECK (OvertimeCap >= 0),
  NightStart TEXT NOT NULL DEFAULT '22:00',
  NightEnd TEXT NOT NULL DEFAULT '06:00',
  CHECK (StartTime <> EndTime)
);

-- A department's shift per weekday (Day1 Monday ... Day7 Sunday); NULL is a rest day.
CREATE TABLE tbcWorkWeek (
  DepartmentCode TEXT PRIMARY KEY,
  Day1 TEXT NULL REFERENCES tbcShift (Code), Day2 TEXT NULL REFERENCES tbcShift (Code),
  Day3 TEXT NULL REFERENCES tbcShift (Code), Day4 TEXT NULL REFERENCES tbcShift (Code),
  Day5 TEXT NULL REFERENCES tbcShift (Code), Day6 TEXT NULL REFERENCES tbcShift (Code),
  Day7 TEXT NULL REFERENCES tbcShift (Code)
);

-- An employee's own work week for a range of dates, overriding the department's.
CREATE TABLE tbcScheduleAssignment (
  id INTEGER PRIMARY KEY,
  empnum TEXT NOT NULL,
  FromDate TEXT NOT NULL,
  ToDate TEXT NOT NULL,
  Day1 TEXT NULL REFERENCES tbcShift (Code), Day2 TEXT NULL REFERENCES tbcShift (Code),
  Day3 TEXT NULL REFERENCES tbcShift (Code), Day4 TEXT NULL REFERENCES tbcShift (Code),
  Day5 TEXT NULL REFERENCES tbcShift (Code), Day6 TEXT NULL REFERENCES tbcShift (Code),
  Day7 TEXT NULL REFERENCES tbcShift (Code),
  CHECK (ToDate >= FromDate)
);
CREATE INDEX ix_tbcScheduleAssignment_empnum ON tbcScheduleAssignment (empnum, FromDate);

-- The kinds of holiday a site names (e.g. regular, special).
CREATE TABLE tbcHolidayKind (
  Name TEXT PRIMARY KEY CHECK (trim(Name) <> '')
);

-- A holiday for one site (SiteCode) or for everyone (SiteCode '').
CREATE TABLE tbcHoliday (
  id INTEGER PRIMARY KEY,
  HolidayDate TEXT NOT NULL,
  Kind TEXT NOT NULL REFERENCES tbcHolidayKind (Name),
  Name TEXT NOT NULL DEFAULT '',
  SiteCode TEXT NOT NULL DEFAULT '',
  UNIQUE (HolidayDate, SiteCode)
);

-- The site's rounding: Mode none|punches|total, Minutes 1-60, Direction up|down|nearest.
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RoundingMode', 'none');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RoundingMinutes', '0');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RoundingDirection', 'nearest');
