-- description: punch identity: tbcHandPunch.PunchId (the kiosk's id of each punch), unique where set, the save that takes it, and the clock review of punches kept on a kiosk
-- additive: yes
ALTER TABLE tbcHandPunch ADD COLUMN IF NOT EXISTS PunchId uuid;
CREATE UNIQUE INDEX IF NOT EXISTS ux_tbcHandPunch_PunchId ON tbcHandPunch (PunchId) WHERE PunchId IS NOT NULL;
-- A punch forwarded from a kiosk whose clock was off (or not yet synchronised): why the office
-- should review it, and by how many seconds the kiosk's clock was behind the server's (NULL: not
-- measured). TransDate stays the kiosk's time; TransDate + KioskClockOffset seconds is the server's.
ALTER TABLE tbcHandPunch ADD COLUMN IF NOT EXISTS ClockReview text;
ALTER TABLE tbcHandPunch ADD COLUMN IF NOT EXISTS KioskClockOffset integer;

-- The punch id as the procedures take it: text holding a UUID; anything else is refused.
CREATE OR REPLACE FUNCTION dtr_punch_id(p_punch_id text)
RETURNS uuid
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_punch_id IS NULL OR btrim(p_punch_id) = '' THEN
    RAISE EXCEPTION 'The punch id is empty.';
  END IF;
  RETURN btrim(p_punch_id)::uuid;
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'The punch id ''%'' is not a UUID.', p_punch_id;
END;
$$;

-- proc_TIMEKEEPING_SaveHandPunch with the kiosk's id of the punch: a punch whose id is stored
-- already is not stored again, and the call answers as if it had saved it (a kiosk that lost the
-- answer of its first save sends the same punch again). Two sessions racing with one id store it
-- once: the loser's insert is undone by the unique index and it answers as saved.
-- A kiosk forwarding a punch it kept while its clock was off adds the review's reason and the
-- offset in whole seconds ('' for none).
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_SaveHandPunchWithId(
  p_empnum text, p_date_time text, p_trans_type text, p_control_code text, p_terminal text, p_punch_id text,
  p_clock_review text DEFAULT '', p_clock_offset text DEFAULT '')
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_id uuid := dtr_punch_id(p_punch_id);
  v_review text := nullif(btrim(coalesce(p_clock_review, '')), '');
  v_offset integer;
BEGIN
  IF btrim(coalesce(p_clock_offset, '')) <> '' THEN
    IF btrim(p_clock_offset) !~ '^-?[0-9]{1,9}$' THEN
      RAISE EXCEPTION 'The clock offset ''%'' is not a whole number of seconds.', p_clock_offset;
    END IF;
    v_offset := btrim(p_clock_offset)::integer;
  END IF;
  IF EXISTS (SELECT 1 FROM tbcHandPunch WHERE PunchId = v_id) THEN
    RETURN;
  END IF;
  BEGIN
    PERFORM proc_TIMEKEEPING_SaveHandPunch(p_empnum, p_date_time, p_trans_type, p_control_code, p_terminal);
    UPDATE tbcHandPunch SET PunchId = v_id, ClockReview = v_review, KioskClockOffset = v_offset
    WHERE id = currval(pg_get_serial_sequence('tbchandpunch', 'id'));
  EXCEPTION WHEN unique_violation THEN
    NULL;
  END;
END;
$$;

-- Whether the punch of that id is stored: one row, column Stored, 1 or 0.
CREATE OR REPLACE FUNCTION proc_TIMEKEEPING_HandPunchIdStored(p_punch_id text)
RETURNS TABLE ("Stored" integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_id uuid := dtr_punch_id(p_punch_id);
BEGIN
  RETURN QUERY SELECT CASE WHEN EXISTS (SELECT 1 FROM tbcHandPunch WHERE PunchId = v_id) THEN 1 ELSE 0 END;
END;
$$;
