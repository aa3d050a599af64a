/*
 * Turns a raw finger image into the record to be registered, in two steps: conversion to a sample,
 * then feature extraction in enrolment mode. The file variant loads the image first and passes it
 * through the same function, so both sources give records made the same way.
 */
#include "dtr-admin/FingerEnrolment.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSample.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Sample.h"
#include "fingerprint/sdk/Template.h"

DbResult<QByteArray> enrolmentRecord(const fpsdk::RawSample &finger)
{
    fpsdk::Sample sample;
    fpsdk::Status status = fpsdk::RawSampleProcessor().convert(finger, sample);
    fpsdk::Template registered;
    // Extraction runs only on a converted sample. Otherwise the status of the conversion is kept
    // and becomes the reason returned.
    if (fpsdk::isOk(status))
        status = fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Enrollment, registered);
    if (!fpsdk::isOk(status) || registered.isEmpty())
        return DbResult<QByteArray>::failure(QString::fromLatin1(fpsdk::statusText(status)));
    return {registered.exportBytes(), DbStatus::success()};
}

DbResult<QByteArray> enrolmentRecordFromFile(const QString &path)
{
    fpsdk::RawSample finger;
    const fpsdk::Status status = fpsdk::RawSample::fromFile(path, fpsdk::Sample::kDpi, finger);
    DbResult<QByteArray> record = fpsdk::isOk(status)
                                      ? enrolmentRecord(finger)
                                      : DbResult<QByteArray>::failure(QString::fromLatin1(fpsdk::statusText(status)));
    // Puts the path before either kind of failure, unreadable file or unusable finger, as in
    // "a.png: reason".
    if (!record.ok())
        return DbResult<QByteArray>::failure(QStringLiteral("%1: %2").arg(path, record.status.description()));
    return record;
}
