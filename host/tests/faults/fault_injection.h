#pragma once
// Makes the program's own file operations fail on demand, in this test program only: it
// defines open, write, fsync and rename itself, passing every call on to the C library
// unless a fault is armed for a path under the given folder.

#include <string>

namespace ombravel::tests {

enum class FileStep { Open, Write, ShortWrite, Fsync, Rename, FolderFlush };

/** Fails the step with the error number for files under `folder` until disarmed. */
void armFault(FileStep step, int error, const std::string& folder);
void disarmFaults();

}  // namespace ombravel::tests
