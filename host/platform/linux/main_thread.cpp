#include "platform/main_thread.h"

#include <glib.h>

#include <cstdio>
#include <exception>

namespace ombravel::platform {

namespace {

using Work = std::function<void()>;

gboolean runWork(gpointer data) {
  try {
    (*static_cast<Work*>(data))();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Internal error on the main thread: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Internal error on the main thread: an unknown exception\n");
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void postToMainThread(Work work) {
  // Idle sources of one priority run in the order they were added, from whichever thread.
  g_idle_add_full(G_PRIORITY_DEFAULT, runWork, new Work(std::move(work)),
                  [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace ombravel::platform
