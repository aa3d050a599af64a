-- description: the date each finger was registered (tbcFingerPrint.RegisteredAt)
-- additive: yes
ALTER TABLE tbcFingerPrint ADD COLUMN RegisteredAt timestamp(0) NULL;
