// libFuzzer target for the activity log's day files, which anything on the disk may have
// changed: any bytes are read without a crash, only finite spans come out, and what the log
// writes for them reads back to as many spans.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "activity/activity_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto spans = ombravel::activity::readDayFile(text);
  if (!spans) return 0;
  for (const auto& span : *spans) {
    if (!std::isfinite(span.start) || !std::isfinite(span.end)) std::abort();
  }
  const auto again = ombravel::activity::readDayFile(ombravel::activity::dayFileText(*spans));
  if (!again || again->size() != spans->size()) std::abort();
  return 0;
}
