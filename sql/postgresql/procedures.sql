-- The PAYROLL procedures for PostgreSQL. Each is a FUNCTION (psqlODBC reaches
-- functions, not procedures, through the ODBC call escape) with the name,
-- text arguments in order and result columns of the kiosk's contract
-- (docs/database.md). Errors are raised with the same text as the embedded
-- backend gives. Run after schema.sql; running it again replaces the bodies.

-- "MM/dd/yyyy" exactly, or NULL.
CREATE OR REPLACE FUNCTION dtr_parse_date(p_text text) RETURNS date
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_text IS NULL OR p_text !~ '^[0-9]{2}/[0-9]{2}/[0-9]{4}$' THEN
    RETURN NULL;
  END IF;
  RETURN make_date(substr(p_text, 7, 4)::int, substr(p_text, 1, 2)::int, substr(p_text, 4, 2)::int);
EXCEPTION WHEN others THEN
  RETURN NULL;
END;
$$;

-- "MM/dd/yyyy HH:mm:ss" exactly (24-hour clock), or NULL.
CREATE OR REPLACE FUNCTION dtr_parse_date_time(p_text text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_day date;
  v_hour int;
  v_minute int;
  v_second int;
BEGIN
  IF p_text IS NULL OR p_text !~ '^[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$' THEN
    RETURN NULL;
  END IF;
  v_day := dtr_parse_date(substr(p_text, 1, 10));
  v_hour := substr(p_text, 12, 2)::int;
  v_minute := substr(p_text, 15, 2)::int;
  v_second := substr(p_text, 18, 2)::int;
  IF v_day IS NULL OR v_hour > 23 OR v_minute > 59 OR v_second > 59 THEN
    RETURN NULL;
  END IF;
  RETURN v_day + make_time(v_hour, v_minute, v_second);
END;
$$;

-- The control code of a punch: transaction code, yyyyMMdd, and
-- ((hour * 3600 + minute * 60 + second) * 97 + yyyyMMdd) mod 9999991.
CREATE OR REPLACE FUNCTION dtr_control_code(p_trans_type text, p_at timestamp) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT p_trans_type || to_char(p_at, 'YYYYMMDD')
      || (((extract(hour FROM p_at)::bigint * 3600 + extract(minute FROM p_at)::bigint * 60
            + floor(extract(second FROM p_at))::bigint) * 97
           + to_char(p_at, 'YYYYMMDD')::bigint) % 9999991)::text
$$;

-- The computer that called: the application name its connection gave.
CREATE OR REPLACE FUNCTION dtr_calling_computer() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_setting('application_name', true), '')
$$;

-- The form in which a computer whose name would not survive as an application
-- name (over 63 bytes, or other than letters, digits, ".", "_", "-") sends it:
-- "dtr~" and the MD5 of the name with A-Z folded to a-z, in UTF-8.
CREATE OR REPLACE FUNCTION dtr_computer_tag(p_name text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT 'dtr~' || md5(convert_to(translate(p_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'), 'UTF8'))
$$;

CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_Search_ComputerName()
RETURNS TABLE ("ComputerName" text, "SaveAs" text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
    SELECT t.ComputerName, t.SaveAs FROM tbcTerminal t
    WHERE lower(t.ComputerName) = lower(dtr_calling_computer())
       OR dtr_computer_tag(t.ComputerName) = dtr_calling_computer()
    ORDER BY t.id;
END;
$$;

-- An employee as the lists show one: "Lastname, Firstname M.", the middle initial
-- only when there is a middle name; NULL for a number the master does not know.
-- A plain SQL expression, so that the planner folds it into the query.
CREATE OR REPLACE FUNCTION dtr_list_name(p_known boolean, p_last text, p_first text, p_middle text)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN NOT p_known THEN NULL
              ELSE btrim(p_last) || ', ' || btrim(p_first)
                   || CASE WHEN coalesce(btrim(p_middle), '') = '' THEN ''
                           ELSE ' ' || left(btrim(p_middle), 1) || '.' END
         END
$$;

-- Recent punches of the period, newest first, at most 50: date, time, type
-- ("IN"/"OUT"), employee number, employee name (NULL when the payroll master
-- does not know the number). An empty employee number means everybody.
-- Two statements, not "v_empnum = '' OR ...": each keeps a plan that reads only
-- the newest rows of its index; the 50 are chosen before the names are joined.
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_GetEmployeeLogs2(
  p_empnum text, p_unused2 text, p_unused3 text, p_unused4 text,
  p_from text, p_to text, p_unused7 text)
RETURNS TABLE ("Date" date, "Time" time(0), "Type" text, "EmpNum" text, "EmployeeName" text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_empnum text := btrim(coalesce(p_empnum, ''));
  v_from timestamp := dtr_parse_date(p_from);
  v_to timestamp := dtr_parse_date(p_to) + 1;
BEGIN
  IF v_from IS NULL OR v_to IS NULL THEN
    RAISE EXCEPTION 'The period % - % is not of the form MM/dd/yyyy.', coalesce(p_from, ''), coalesce(p_to, '');
  END IF;
  IF v_empnum = '' THEN
    RETURN QUERY
      SELECT p.TransDate::date, p.TransDate::time(0),
             CASE WHEN p.TransType = '1' THEN 'IN' ELSE 'OUT' END,
             p.empnum, dtr_list_name(m.empnum IS NOT NULL, m.Lastname, m.Firstname, m.MiddleName)
      FROM (SELECT * FROM tbcHandPunch WHERE TransDate >= v_from AND TransDate < v_to
            ORDER BY TransDate DESC, id DESC LIMIT 50) p
      LEFT JOIN tbpMaster m ON m.empnum = p.empnum
      ORDER BY p.TransDate DESC, p.id DESC;
  ELSE
    RETURN QUERY
      SELECT p.TransDate::date, p.TransDate::time(0),
             CASE WHEN p.TransType = '1' THEN 'IN' ELSE 'OUT' END,
             p.empnum, dtr_list_name(m.empnum IS NOT NULL, m.Lastname, m.Firstname, m.MiddleName)
      FROM (SELECT * FROM tbcHandPunch WHERE empnum = v_empnum AND TransDate >= v_from AND TransDate < v_to
            ORDER BY TransDate DESC, id DESC LIMIT 50) p
      LEFT JOIN tbpMaster m ON m.empnum = p.empnum
      ORDER BY p.TransDate DESC, p.id DESC;
  END IF;
END;
$$;

CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_GetEmployeeLastHandPunch(p_empnum text)
RETURNS TABLE ("Transdate" timestamp(0), "TransType" text, "Terminal" text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
    SELECT p.TransDate, p.TransType, p.Terminal FROM tbcHandPunch p
    WHERE p.empnum = btrim(coalesce(p_empnum, ''))
    ORDER BY p.TransDate DESC, p.id DESC
    LIMIT 1;
END;
$$;

-- Records one punch; refuses (raises) anything that is not a valid punch of a
-- known employee with the agreed control code.
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_SaveHandPunch(
  p_empnum text, p_date_time text, p_trans_type text, p_control_code text, p_terminal text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_empnum text := btrim(coalesce(p_empnum, ''));
  v_trans_type text := btrim(coalesce(p_trans_type, ''));
  v_at timestamp(0) := dtr_parse_date_time(p_date_time);
BEGIN
  IF v_empnum = '' THEN
    RAISE EXCEPTION 'The employee number is empty.';
  END IF;
  IF v_at IS NULL THEN
    RAISE EXCEPTION 'The punch time ''%'' is not of the form MM/dd/yyyy HH:mm:ss.', coalesce(p_date_time, '');
  END IF;
  IF v_trans_type NOT IN ('1', '3') THEN
    RAISE EXCEPTION 'The transaction type ''%'' is neither 1 nor 3.', v_trans_type;
  END IF;
  IF p_control_code IS DISTINCT FROM dtr_control_code(v_trans_type, v_at) THEN
    RAISE EXCEPTION 'The control code ''%'' does not agree with the punch.', coalesce(p_control_code, '');
  END IF;
  IF NOT EXISTS (SELECT 1 FROM tbpMaster WHERE empnum = v_empnum OR MachineNum = v_empnum)
     AND NOT EXISTS (SELECT 1 FROM tbcMaster WHERE empnum = v_empnum OR MachineNum = v_empnum) THEN
    RAISE EXCEPTION 'Employee % is not in the employee masters.', v_empnum;
  END IF;
  INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal)
  VALUES (v_empnum, v_at, v_trans_type, p_control_code, coalesce(p_terminal, ''));
END;
$$;

-- Prepares the time record of one employee for the period, for the calling
-- computer: each TIME IN paired with the next TIME OUT; an unmatched punch
-- makes a pair of its own.
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_DTRInquery_Initialized(p_empnum text, p_from text, p_to text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_empnum text := btrim(coalesce(p_empnum, ''));
  v_from date := dtr_parse_date(p_from);
  v_to date := dtr_parse_date(p_to);
  v_computer text := dtr_calling_computer();
  v_open_id bigint := NULL;
  v_id bigint;
  r record;
BEGIN
  IF v_from IS NULL OR v_to IS NULL THEN
    RAISE EXCEPTION 'The period % - % is not of the form MM/dd/yyyy.', coalesce(p_from, ''), coalesce(p_to, '');
  END IF;
  DELETE FROM tbcDTRInquery WHERE empnum = v_empnum AND lower(ComputerName) = lower(v_computer);
  FOR r IN SELECT p.TransDate, p.TransType FROM tbcHandPunch p
           WHERE p.empnum = v_empnum AND p.TransDate >= v_from AND p.TransDate < v_to + 1
           ORDER BY p.TransDate, p.id LOOP
    IF r.TransType = '1' THEN
      INSERT INTO tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut)
      VALUES (v_empnum, v_computer, r.TransDate::date, r.TransDate::time(0), NULL)
      RETURNING id INTO v_id;
      v_open_id := v_id;
    ELSIF v_open_id IS NOT NULL THEN
      UPDATE tbcDTRInquery SET TimeOut = r.TransDate::time(0) WHERE id = v_open_id;
      v_open_id := NULL;
    ELSE
      INSERT INTO tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut)
      VALUES (v_empnum, v_computer, r.TransDate::date, NULL, r.TransDate::time(0));
    END IF;
  END LOOP;
END;
$$;

-- The prepared time record of the calling computer: Date, Day (English day
-- name), Time In, Time Out (NULL when missing).
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_DTRInquery(p_empnum text)
RETURNS TABLE ("Date" date, "Day" text, "Time In" time(0), "Time Out" time(0))
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
    SELECT d.WorkDate, to_char(d.WorkDate, 'FMDay'), d.TimeIn, d.TimeOut FROM tbcDTRInquery d
    WHERE d.empnum = btrim(coalesce(p_empnum, '')) AND lower(d.ComputerName) = lower(dtr_calling_computer())
    ORDER BY d.WorkDate, d.TimeIn NULLS FIRST, d.id;
END;
$$;
