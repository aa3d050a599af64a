-- description: the date each finger was registered (tbcFingerPrint.RegisteredAt)
-- additive: yes
ALTER TABLE tbcFingerPrint ADD RegisteredAt datetime2(0) NULL;
GO
