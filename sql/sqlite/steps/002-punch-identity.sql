-- description: punch identity: tbcHandPunch.PunchId (the kiosk's id of each punch), unique where set, and the clock review of punches kept on a kiosk
-- additive: yes
-- The save with an id and the question whether an id is stored are the embedded backend's own
-- procedure bodies (proc_TIMEKEEPING_SaveHandPunchWithId, proc_TIMEKEEPING_HandPunchIdStored).
ALTER TABLE tbcHandPunch ADD COLUMN PunchId TEXT;
CREATE UNIQUE INDEX ux_tbcHandPunch_PunchId ON tbcHandPunch (PunchId) WHERE PunchId IS NOT NULL;
-- Why the office should review a punch forwarded from a kiosk whose clock was off (or not yet
-- synchronised), and by how many seconds the kiosk's clock was behind the server's.
ALTER TABLE tbcHandPunch ADD COLUMN ClockReview TEXT;
ALTER TABLE tbcHandPunch ADD COLUMN KioskClockOffset INTEGER;
