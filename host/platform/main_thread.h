#pragma once
// The main thread runs the event loop, the windows, the web views and the tray. Work from
// any other thread reaches it through this one queue.

#include <functional>

namespace ombravel::platform {

/**
 * Queues work for the main thread. Safe from any thread; never runs the work in place, so
 * work runs in the order it was posted, whichever threads posted it.
 *
 * Queued work runs only while the event loop runs, and the loop never runs again once it
 * has ended. Whatever the work refers to must therefore live until the loop has ended (the
 * program's windows, tray and state do: they are made before the loop starts and destroyed
 * after it returns), or be owned by the work itself.
 *
 * An exception thrown by the work is printed to standard error and goes no further.
 */
void postToMainThread(std::function<void()> work);

}  // namespace ombravel::platform
