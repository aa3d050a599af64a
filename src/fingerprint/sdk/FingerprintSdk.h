#pragma once

// Our reader SDK in one include. Every operation that can fail returns a Status (0 = Ok).
//
//   fpsdk::RawSample raw;                        // from a reader (later: devices), or a file:
//   fpsdk::RawSample::fromFile(path, 500, raw);  //   Status: FileUnreadable, NotAnImage, TooLarge
//
//   fpsdk::RawSampleProcessor processor;         // "convert"
//   fpsdk::Sample sample;
//   fpsdk::Status s = processor.convert(raw, sample);  // EmptySample, TooSmall, TooLarge, NoRidges
//
//   sample.setPictureSetting(1);                 // 1 = plain grey picture (2 = contrast stretched)
//   sample.setPictureWidth(w); sample.setPictureHeight(h);   // pixels, single precision
//   QImage picture = sample.picture();           // fitted into w x h, aspect kept, white margins
//
//   fpsdk::FeatureExtractor extractor;           // "extract", template type 2 = verification
//   fpsdk::Template verification;
//   extractor.extract(sample, fpsdk::FeatureExtractor::Verification, verification);
//                                                // NoSample, NoRidges, TooFewMinutiae: empty template
//
//   fpsdk::Template registered;                  // "import": ISO/IEC 19794-2:2005 record bytes
//   s = registered.importBytes(row.value("FingerPrint").toByteArray());  // Record... statuses
//   QByteArray stored = verification.exportBytes();   // what enrolment writes to tbcFingerPrint
//
//   fpsdk::Verifier verifier;                    // "compare": decides by itself
//   fpsdk::Verifier::Result r = verifier.compare(registered, verification);
//   if (r.match) ...                             // r.score is for benchmarks only
//
// Templates are cheap to copy (shared, immutable content); everything here runs on the caller's
// thread and keeps no global state apart from constant lookup tables.

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSample.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Sample.h"
#include "fingerprint/sdk/Status.h"
#include "fingerprint/sdk/Template.h"
#include "fingerprint/sdk/Verifier.h"
