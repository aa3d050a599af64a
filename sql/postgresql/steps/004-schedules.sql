-- description: shifts, department work weeks, employees' own assignments, holidays and their kinds, the rounding policy
-- additive: yes

-- Times of day are "HH:mm" text; dates are dates. Minutes are whole minutes.
-- BreakKind: 'fixed' (always deducted) or 'worked' (deducted after BreakAfter minutes at work).
-- OvertimeKind: 'end' (after the shift's end) or 'worked' (after OvertimeAfter worked minutes).
CREATE TABLE tbcShift (
  Code text PRIMARY KEY CHECK (trim(Code) <> ''),
  StartTime text NOT NULL,
  EndTime text NOT NULL,
  LateGrace integer NOT NULL DEFAULT 0 CHECK (LateGrace >= 0),
  EarlyGrace integer NOT NULL DEFAULT 0 CHECK (EarlyGrace >= 0),
  BreakKind text NOT NULL DEFAULT 'fixed' CHECK (BreakKind IN ('fixed', 'worked')),
  BreakMinutes integer NOT NULL DEFAULT 0 CHECK (BreakMinutes >= 0),
  BreakAfter integer NOT NULL DEFAULT 0 CHECK (BreakAfter >= 0),
  OvertimeKind text NOT NULL DEFAULT 'end' CHECK (OvertimeKind IN ('end', 'worked')),
  OvertimeAfter integer NOT NULL DEFAULT 0 CHECK (OvertimeAfter >= 0),
  OvertimeCap integer NOT NULL DEFAULT 0 CHECK (OvertimeCap >= 0),
  NightStart text NOT NULL DEFAULT '22:00',
  NightEnd text NOT NULL DEFAULT '06:00',
  CHECK (StartTime <> EndTime)
);

-- A department's shift per weekday (Day1 Monday ... Day7 Sunday); NULL is a rest day.
CREATE TABLE tbcWorkWeek (
  DepartmentCode text PRIMARY KEY,
  Day1 text NULL REFERENCES tbcShift (Code), Day2 text NULL REFERENCES tbcShift (Code),
  Day3 text NULL REFERENCES tbcShift (Code), Day4 text NULL REFERENCES tbcShift (Code),
  Day5 text NULL REFERENCES tbcShift (Code), Day6 text NULL REFERENCES tbcShift (Code),
  Day7 text NULL REFERENCES tbcShift (Code)
);

-- An employee's own work week for a range of dates, overriding the department's.
CREATE TABLE tbcScheduleAssignment (
  id bigserial PRIMARY KEY,
  empnum text NOT NULL,
  FromDate date NOT NULL,
  ToDate date NOT NULL,
  Day1 text NULL REFERENCES tbcShift (Code), Day2 text NULL REFERENCES tbcShift (Code),
  Day3 text NULL REFERENCES tbcShift (Code), Day4 text NULL REFERENCES tbcShift (Code),
  Day5 text NULL REFERENCES tbcShift (Code), Day6 text NULL REFERENCES tbcShift (Code),
  Day7 text NULL REFERENCES tbcShift (Code),
  CHECK (ToDate >= FromDate)
);
CREATE INDEX ix_tbcScheduleAssignment_empnum ON tbcScheduleAssignment (empnum, FromDate);

-- The kinds of holiday a site names (e.g. regular, special).
CREATE TABLE tbcHolidayKind (
  Name text PRIMARY KEY CHECK (trim(Name) <> '')
);

-- A holiday for one site (SiteCode) or for everyone (SiteCode '').
CREATE TABLE tbcHoliday (
  id bigserial PRIMARY KEY,
  HolidayDate date NOT NULL,
  Kind text NOT NULL REFERENCES tbcHolidayKind (Name),
  Name text NOT NULL DEFAULT '',
  SiteCode text NOT NULL DEFAULT '',
  UNIQUE (HolidayDate, SiteCode)
);

-- The site's rounding: Mode none|punches|total, Minutes 1-60, Direction up|down|nearest.
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RoundingMode', 'none');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RoundingMinutes', '0');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RoundingDirection', 'nearest');
