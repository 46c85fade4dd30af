// The data folder's lock against real processes: the flock tool stands for a second program.

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/data_folder.h"
#include "temp_folder.h"

// POSIX leaves it to the program to declare this variable; it hands the child this process's
// environment.
extern char** environ;

namespace ombravel::tests {
namespace {

using platform::DataFolderLock;

constexpr const char* kInUse =
    "Ombravel is already running with this data folder, perhaps on another computer or in another session. "
    "Quit it there, then start Ombravel again.";

/** Starts a program with every descriptor this process has not closed on exec. */
pid_t spawn(std::vector<std::string> arguments) {
  // The pointers lead into the by-value arguments, which live until the function returns. The list
  // must end with a null pointer.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

// Waits for the child and reaps it; a child ended by a signal gives -1, which cannot be mistaken
// for success.
int exitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DataFolderLockTest : public TempFolderTest {
 protected:
  /** Whether another process could take the lock right now. */
  bool freeForAnotherProcess() {
    // With --nonblock the tool fails at once if the lock is held. Otherwise it holds the lock just
    // while "true" runs, so a successful probe leaves the folder free.
    return exitStatus(spawn({"flock", "--nonblock", (root / "com.tolvanderik.ombravel.lock").string(), "true"})) == 0;
  }
};

TEST_F(DataFolderLockTest, OneHolderAtATimeAndTheOthersAreToldWhy) {
  {
    auto first = DataFolderLock::take(root);
    ASSERT_TRUE(first.ok()) << first.error();
    // The lock also refuses a second holder inside the same process, while the tool below covers a
    // separate one.
    const auto second = DataFolderLock::take(root);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), kInUse);
    EXPECT_FALSE(freeForAnotherProcess());
  }
  // Leaving the block destroyed the holder, and that alone has to release the lock.
  EXPECT_TRUE(freeForAnotherProcess());
  EXPECT_TRUE(DataFolderLock::take(root).ok());
}

TEST_F(DataFolderLockTest, ProcessesStartedWhileHeldDoNotKeepTheFolder) {
  pid_t helper = -1;
  {
    const auto lock = DataFolderLock::take(root);
    ASSERT_TRUE(lock.ok()) << lock.error();
    // A flock lock lasts until the last descriptor sharing it is closed. Had sleep inherited one,
    // the folder would stay locked for up to a minute after the block.
    helper = spawn({"sleep", "60"});
  }
  EXPECT_TRUE(freeForAnotherProcess());
  ::kill(helper, SIGKILL);
  // Called for its wait, so that the killed child does not remain as a zombie.
  exitStatus(helper);
}

TEST_F(DataFolderLockTest, AFolderThatCannotHoldTheLockSaysWhich) {
  // Taking the lock does not create the folder; the error names the path along with the system's
  // reason.
  const auto missing = DataFolderLock::take(root / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "cannot lock the data folder " + (root / "missing").string() + ": No such file or directory");
}

}  // namespace
}  // namespace ombravel::tests
