-- description: shifts, department work weeks, employees' own assignments, holidays and their kinds, the rounding policy
-- additive: yes

-- Times of day are "HH:mm" text; dates are dates. Minutes are whole minutes.
-- BreakKind: 'fixed' (always deducted) or 'worked' (deducted after BreakAfter minutes at work).
-- OvertimeKind: 'end' (after the shift's end) or 'worked' (after OvertimeAfter worked minutes).
CREATE TABLE tbcShift (
  Code nvarchar(20) NOT NULL PRIMARY KEY CHECK (LTRIM(RTRIM(Code)) <> N''),
  StartTime nchar(5) NOT NULL,
  EndTime nchar(5) NOT NULL,
  LateGrace int NOT NULL DEFAULT 0 CHECK (LateGrace >= 0),
  EarlyGrace int NOT NULL DEFAULT 0 CHECK (EarlyGrace >= 0),
  BreakKind nvarchar(10) NOT NULL DEFAULT N'fixed' CHECK (BreakKind IN (N'fixed', N'worked')),
  BreakMinutes int NOT NULL DEFAULT 0 CHECK (BreakMinutes >= 0),
  BreakAfter int NOT NULL DEFAULT 0 CHECK (BreakAfter >= 0),
  OvertimeKind nvarchar(10) NOT NULL DEFAULT N'end' CHECK (OvertimeKind IN (N'end', N'worked')),
  OvertimeAfter int NOT NULL DEFAULT 0 CHECK (OvertimeAfter >= 0),
  OvertimeCap int NOT NULL DEFAULT 0 CHECK (OvertimeCap >= 0),
  NightStart nchar(5) NOT NULL DEFAULT N'22:00',
  NightEnd nchar(5) NOT NULL DEFAULT N'06:00',
  CHECK (StartTime <> EndTime)
);

-- A department's shift per weekday (Day1 Monday ... Day7 Sunday); NULL is a rest day.
CREATE TABLE tbcWorkWeek (
  DepartmentCode nvarchar(20) NOT NULL PRIMARY KEY,
  Day1 nvarchar(20) NULL REFERENCES tbcShift (Code), Day2 nvarchar(20) NULL REFERENCES tbcShift (Code),
  Day3 nvarchar(20) NULL REFERENCES tbcShift (Code), Day4 nvarchar(20) NULL REFERENCES tbcShift (Code),
  Day5 nvarchar(20) NULL REFERENCES tbcShift (Code), Day6 nvarchar(20) NULL REFERENCES tbcShift (Code),
  Day7 nvarchar(20) NULL REFERENCES tbcShift (Code)
);

-- An employee's own work week for a range of dates, overriding the department's.
CREATE TABLE tbcScheduleAssignment (
  id int IDENTITY(1, 1) PRIMARY KEY,
  empnum nvarchar(20) COLLATE Latin1_General_100_BIN2 NOT NULL,
  FromDate date NOT NULL,
  ToDate date NOT NULL,
  Day1 nvarchar(20) NULL REFERENCES tbcShift (Code), Day2 nvarchar(20) NULL REFERENCES tbcShift (Code),
  Day3 nvarchar(20) NULL REFERENCES tbcShift (Code), Day4 nvarchar(20) NULL REFERENCES tbcShift (Code),
  Day5 nvarchar(20) NULL REFERENCES tbcShift (Code), Day6 nvarchar(20) NULL REFERENCES tbcShift (Code),
  Day7 nvarchar(20) NULL REFERENCES tbcShift (Code),
  CHECK (ToDate >= FromDate)
);
CREATE INDEX ix_tbcScheduleAssignment_empnum ON tbcScheduleAssignment (empnum, FromDate);

-- The kinds of holiday a site names (e.g. regular, special).
CREATE TABLE tbcHolidayKind (
  Name nvarchar(50) NOT NULL PRIMARY KEY CHECK (LTRIM(RTRIM(Name)) <> N'')
);

-- A holiday for one site (SiteCode) or for everyone (SiteCode '').
CREATE TABLE tbcHoliday (
  id int IDENTITY(1, 1) PRIMARY KEY,
  HolidayDate date NOT NULL,
  Kind nvarchar(50) NOT NULL REFERENCES tbcHolidayKind (Name),
  Name nvarchar(100) NOT NULL DEFAULT N'',
  SiteCode nvarchar(20) NOT NULL DEFAULT N'',
  UNIQUE (HolidayDate, SiteCode)
);

-- The site's rounding: Mode none|punches|total, Minutes 1-60, Direction up|down|nearest.
INSERT INTO tbcOfficeSetting (Name, Value) VALUES (N'RoundingMode', N'none');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES (N'RoundingMinutes', N'0');
INSERT INTO tbcOfficeSetting (Name, Value) VALUES (N'RoundingDirection', N'nearest');
