// Timers as GLib timeout sources on the default main context.

#include "platform/timer.h"

#include <glib.h>

namespace ombravel::platform {

namespace {

struct Scheduled {
  std::function<void()> work;
  bool repeat;
};

gboolean runScheduled(gpointer data) {
  const auto* scheduled = static_cast<const Scheduled*>(data);
  scheduled->work();
  return scheduled->repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

class GlibTimer final : public Timer {
 public:
  Handle every(std::chrono::milliseconds interval, std::function<void()> work) override {
    return schedule(interval, std::move(work), true);
  }
  Handle after(std::chrono::milliseconds delay, std::function<void()> work) override {
    return schedule(delay, std::move(work), false);
  }

 private:
  static Handle schedule(std::chrono::milliseconds delay, std::function<void()> work, bool repeat) {
    GSource* source = g_timeout_source_new(static_cast<guint>(delay.count()));
    g_source_set_callback(source, runScheduled, new Scheduled{std::move(work), repeat},
                          [](gpointer data) { delete static_cast<Scheduled*>(data); });
    g_source_attach(source, nullptr);
    // The handle keeps its own reference: destroying a source that has already run out is
    // harmless, and GLib keeps the work alive until a call under way has returned.
    return Handle([source] {
      g_source_destroy(source);
      g_source_unref(source);
    });
  }
};

}  // namespace

std::unique_ptr<Timer> Timer::create() { return std::make_unique<GlibTimer>(); }

}  // namespace ombravel::platform
