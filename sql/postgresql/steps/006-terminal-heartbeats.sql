-- description: terminal heartbeats (one row per terminal, updated in place) and refused punch attempts, with the procedures that write them
-- additive: yes

-- What each kiosk last reported of itself. The calling computer is the one its connection names;
-- LastSeen and ClockOffset are the server's own measure (the offset: seconds the kiosk's clock is
-- ahead of the server's, negative when behind).
CREATE TABLE tbcTerminalHeartbeat (
  ComputerName text PRIMARY KEY,
  ProgramVersion text NOT NULL,
  StartedAt timestamp(0) NULL,
  ReaderState text NOT NULL CHECK (ReaderState IN ('connected', 'disconnected', 'none')),
  ReaderDevice text NULL,
  ClockOffset integer NOT NULL,
  Backlog integer NOT NULL DEFAULT 0,
  OldestBacklog timestamp(0) NULL,
  LastPunch timestamp(0) NULL,
  IntervalSeconds integer NOT NULL,
  LastSeen timestamp(0) NOT NULL
);

-- Every attempt a kiosk refused: who typed which number, when, for which transaction, and why.
-- Never an image or a template. Kept RefusedAttemptDays days (tbcOfficeSetting), then purged.
CREATE TABLE tbcRefusedAttempt (
  id bigserial PRIMARY KEY,
  ComputerName text NOT NULL,
  AttemptedAt timestamp(0) NOT NULL,
  empnum text NULL,
  TransType text NULL,
  Reason text NOT NULL CHECK (Reason IN ('finger not matched', 'unknown number', 'too soon',
                                         'repeat not confirmed', 'reader fault', 'database fault')),
  RecordedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX ix_tbcRefusedAttempt_AttemptedAt ON tbcRefusedAttempt (AttemptedAt);
CREATE INDEX ix_tbcRefusedAttempt_empnum ON tbcRefusedAttempt (empnum);
INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('RefusedAttemptDays', '90');

-- The registered name of the calling computer, or NULL when it is not a terminal. PL/pgSQL: its
-- body is bound when first run, after procedures.sql has made dtr_calling_computer().
CREATE OR REPLACE FUNCTION dtr_calling_terminal() RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN (SELECT t.ComputerName FROM tbcTerminal t
          WHERE lower(t.ComputerName) = lower(dtr_calling_computer())
             OR dtr_computer_tag(t.ComputerName) = dtr_calling_computer()
          ORDER BY t.id LIMIT 1);
END;
$$;

-- A whole number of at most 9 digits (sign allowed when p_signed), '' as p_empty; else an error naming p_what.
CREATE OR REPLACE FUNCTION dtr_whole_number(p_text text, p_what text, p_empty integer, p_signed boolean)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF btrim(coalesce(p_text, '')) = '' THEN
    RETURN p_empty;
  END IF;
  IF btrim(p_text) !~ '^-?[0-9]{1,9}$' OR (NOT p_signed AND btrim(p_text) LIKE '-%') THEN
    RAISE EXCEPTION 'The % ''%'' is not a whole number.', p_what, p_text;
  END IF;
  RETURN btrim(p_text)::integer;
END;
$$;

-- A time of the kiosk, "MM/dd/yyyy HH:mm:ss"; '' is NULL; anything else an error naming p_what.
CREATE OR REPLACE FUNCTION dtr_kiosk_time(p_text text, p_what text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_at timestamp(0);
BEGIN
  IF btrim(coalesce(p_text, '')) = '' THEN
    RETURN NULL;
  END IF;
  v_at := dtr_parse_date_time(btrim(p_text));
  IF v_at IS NULL THEN
    RAISE EXCEPTION 'The % ''%'' is not of the form MM/dd/yyyy HH:mm:ss.', p_what, p_text;
  END IF;
  RETURN v_at;
END;
$$;

-- A kiosk's heartbeat: its program version, when it started, its reader (connected, disconnected
-- or none, and the device), its own time now (the offset is measured against the server's clock),
-- its kept punches not yet forwarded and the oldest of them, its last punch, and how often it
-- reports (seconds). A computer that is not a registered terminal is refused.
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_TerminalHeartbeat(
  p_version text, p_started text, p_reader_state text, p_reader_device text, p_kiosk_time text,
  p_backlog text, p_oldest_backlog text, p_last_punch text, p_interval text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_terminal text := dtr_calling_terminal();
  v_now timestamp(0) := LOCALTIMESTAMP(0);
  v_kiosk_time timestamp(0) := dtr_kiosk_time(p_kiosk_time, 'kiosk time');
  v_state text := lower(btrim(coalesce(p_reader_state, '')));
  v_offset bigint;
BEGIN
  IF v_terminal IS NULL THEN
    RAISE EXCEPTION 'Computer % is not a registered terminal: its heartbeat is refused.', dtr_calling_computer();
  END IF;
  IF v_kiosk_time IS NULL THEN
    RAISE EXCEPTION 'The heartbeat carries no kiosk time.';
  END IF;
  IF v_state NOT IN ('connected', 'disconnected', 'none') THEN
    RAISE EXCEPTION 'The reader state ''%'' is not connected, disconnected or none.', coalesce(p_reader_state, '');
  END IF;
  v_offset := extract(epoch FROM (v_kiosk_time - v_now))::bigint;
  INSERT INTO tbcTerminalHeartbeat AS h (ComputerName, ProgramVersion, StartedAt, ReaderState, ReaderDevice,
                                         ClockOffset, Backlog, OldestBacklog, LastPunch, IntervalSeconds, LastSeen)
  VALUES (v_terminal, left(btrim(coalesce(p_version, '')), 50), dtr_kiosk_time(p_started, 'start time'), v_state,
          nullif(left(btrim(coalesce(p_reader_device, '')), 200), ''),
          greatest(least(v_offset, 2000000000), -2000000000)::integer,
          dtr_whole_number(p_backlog, 'backlog', 0, false), dtr_kiosk_time(p_oldest_backlog, 'oldest kept punch'),
          dtr_kiosk_time(p_last_punch, 'last punch'), greatest(dtr_whole_number(p_interval, 'interval', 30, false), 1),
          v_now)
  ON CONFLICT (ComputerName) DO UPDATE SET
    ProgramVersion = EXCLUDED.ProgramVersion, StartedAt = EXCLUDED.StartedAt, ReaderState = EXCLUDED.ReaderState,
    ReaderDevice = EXCLUDED.ReaderDevice, ClockOffset = EXCLUDED.ClockOffset, Backlog = EXCLUDED.Backlog,
    OldestBacklog = EXCLUDED.OldestBacklog, LastPunch = EXCLUDED.LastPunch,
    IntervalSeconds = EXCLUDED.IntervalSeconds, LastSeen = EXCLUDED.LastSeen;
END;
$$;

-- An attempt the kiosk refused: when (the kiosk's time), the number typed ('' for none), the
-- transaction code, and the reason (one of tbcRefusedAttempt's). A computer that is not a
-- registered terminal is refused.
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_RecordRefusedAttempt(
  p_attempted_at text, p_empnum text, p_trans_type text, p_reason text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_terminal text := dtr_calling_terminal();
  v_at timestamp(0) := dtr_kiosk_time(p_attempted_at, 'attempt time');
BEGIN
  IF v_terminal IS NULL THEN
    RAISE EXCEPTION 'Computer % is not a registered terminal: its refused attempt is not recorded.',
      dtr_calling_computer();
  END IF;
  IF v_at IS NULL THEN
    RAISE EXCEPTION 'The refused attempt carries no time.';
  END IF;
  IF btrim(coalesce(p_reason, '')) NOT IN ('finger not matched', 'unknown number', 'too soon',
                                           'repeat not confirmed', 'reader fault', 'database fault') THEN
    RAISE EXCEPTION 'The reason ''%'' is not one a refused attempt is recorded with.', coalesce(p_reason, '');
  END IF;
  INSERT INTO tbcRefusedAttempt (ComputerName, AttemptedAt, empnum, TransType, Reason)
  VALUES (v_terminal, v_at, nullif(left(btrim(coalesce(p_empnum, '')), 20), ''),
          nullif(left(btrim(coalesce(p_trans_type, '')), 10), ''), btrim(p_reason));
END;
$$;
