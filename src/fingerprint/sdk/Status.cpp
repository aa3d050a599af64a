/*
 * Maps each status to a fixed English text; the strings are literals, so callers may keep the
 * pointer and must not free it.
 */
#include "fingerprint/sdk/Status.h"

namespace fpsdk {

const char *statusText(Status s)
{
    // Without a default label, compilers can warn when a new enumerator has no case here.
    switch (s) {
    case Status::Ok: return "ok";
    case Status::EmptySample: return "empty sample";
    case Status::TooSmall: return "image too small";
    case Status::TooLarge: return "image too large";
    case Status::NoRidges: return "no finger area found";
    case Status::NotAnImage: return "not an image";
    case Status::FileUnreadable: return "file unreadable";
    case Status::NoSample: return "no sample";
    case Status::TooFewMinutiae: return "too few minutiae";
    case Status::NotAFinger: return "no fingerprint in the picture";
    case Status::RecordTruncated: return "record truncated";
    case Status::RecordBadHeader: return "not a finger minutiae record";
    case Status::RecordInconsistent: return "inconsistent record";
    case Status::RecordOutOfImage: return "minutia outside the image";
    case Status::NoDevice: return "no such reader";
    case Status::DeviceFailed: return "reader failed";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to Status.
    return "unknown status";
}

} // namespace fpsdk
