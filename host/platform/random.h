#pragma once
// Random bytes for secrets. Safe from any thread.

#include <cstddef>

#include "base/bytes.h"
#include "base/result.h"

namespace ombravel::platform {

/**
 * `count` bytes from the system's cryptographic random source, or from its older random
 * device when that fails; the system's description of the error when both fail.
 */
Result<Bytes> secureRandomBytes(std::size_t count);

}  // namespace ombravel::platform
