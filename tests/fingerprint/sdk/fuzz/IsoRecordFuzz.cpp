// libFuzzer target: any bytes given to the record reader give a status, never a crash, and a
// record it accepts survives writing, reading back and matching.
#include "fingerprint/sdk/CylinderSet.h"
#include "fingerprint/sdk/IsoRecord.h"
#include "fingerprint/sdk/MinutiaeMatcher.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fpsdk::MinutiaeSet set;
    if (fpsdk::IsoRecord::read(data, size, set) != fpsdk::Status::Ok)
        return 0;
    const auto written = fpsdk::IsoRecord::write(set);
    fpsdk::MinutiaeSet again;
    if (fpsdk::IsoRecord::read(written.data(), written.size(), again) != fpsdk::Status::Ok)
        __builtin_trap();
    const fpsdk::CylinderSet cylinders = fpsdk::CylinderSet::build(set);
    const double score = fpsdk::MinutiaeMatcher::score(cylinders, cylinders);
    if (!(score >= 0.0 && score <= 1.0))
        __builtin_trap();
    return 0;
}
