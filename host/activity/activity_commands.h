#pragma once
// The activity monitor's commands: a sample of the idle time and the program in front, what
// this desktop can tell, and the local activity log. Registered at start-up; each runs on the
// thread that dispatches it (the main thread).

#include "activity/activity_log.h"
#include "bridge/commands.h"
#include "platform/activity_sampler.h"

namespace ombravel::activity {

/** Registers activity_sample, activity_support, activity_append, activity_read and activity_clear. */
void registerActivityCommands(CommandRouter& router, ActivityLog& log, platform::ActivitySampler& sampler);

/** The spans of a command argument; a malformed one fails the call with the argument's name. */
std::vector<ActivitySpan> spansArgument(const Args& args, std::string_view key);
Json spansJson(const std::vector<ActivitySpan>& spans);

}  // namespace ombravel::activity
