#pragma once

namespace fpsdk {

// Result of every SDK operation that can fail: 0 is success, any other value a failure.
enum class Status : int {
    Ok = 0,
    EmptySample = 1,      // no pixels at all
    TooSmall = 2,         // a side under 64 pixels
    TooLarge = 3,         // a side over 4000 pixels, or over 2000 at 500 dpi
    NoRidges = 4,         // blank, black or featureless image: no finger area found (or one no finger covers)
    NotAnImage = 5,       // a file that could not be decoded as an image
    FileUnreadable = 6,   // a file that could not be opened
    NoSample = 7,         // extraction asked for without a processed sample
    TooFewMinutiae = 8,   // a finger area was found but it yields too few minutiae
    NotAFinger = 9,       // a textured picture whose texture is no finger's ridges (noise, a photo, text, stripes)
    RecordTruncated = 20, // a minutiae record shorter than its declared content
    RecordBadHeader = 21, // not a "FMR\0" / " 20\0" record
    RecordInconsistent = 22, // lengths, counts or values that contradict each other
    RecordOutOfImage = 23,   // a minutia outside the declared image
    NoDevice = 40,        // a reader position or serial number that is not attached
    DeviceFailed = 41,    // the reader backend reported an error
};

inline bool isOk(Status s) { return s == Status::Ok; }
const char *statusText(Status s);

} // namespace fpsdk
