#pragma once

#include "database/DbStatus.h"

#include <QByteArray>
#include <QString>

namespace fpsdk {
class RawSample;
}

// The registration record of one finger: its minutiae as our standard
// ISO/IEC 19794-2 record, the bytes that tbcFingerPrint.FingerPrint holds.
// Fails with the engine's reason (no ridges, too few minutiae, ...).
DbResult<QByteArray> enrolmentRecord(const fpsdk::RawSample &finger);

// The same from an image file; the failure names the file.
DbResult<QByteArray> enrolmentRecordFromFile(const QString &path);
