#include "activity/activity_commands.h"

#include <cmath>

#include "lib/tray_refresh.h"

namespace ombravel::activity {

std::vector<ActivitySpan> spansArgument(const Args& args, std::string_view key) {
  std::vector<ActivitySpan> spans;
  constexpr std::string_view expected = "a list of spans with numbers start and end and an optional text app";
  for (const auto& element : args.array(key)) {
    if (!element.is_object()) args.wrongType(key, expected);
    const auto start = element.find("start");
    const auto end = element.find("end");
    const auto app = element.find("app");
    const bool valid = start != element.end() && end != element.end() && start->is_number() &&
                       end->is_number() && std::isfinite(start->get<double>()) && std::isfinite(end->get<double>()) &&
                       (app == element.end() || app->is_null() || app->is_string());
    if (!valid) args.wrongType(key, expected);
    ActivitySpan& span = spans.emplace_back(start->get<double>(), end->get<double>());
    if (app != element.end() && app->is_string()) span.app = app->get<std::string>();
  }
  return spans;
}

Json spansJson(const std::vector<ActivitySpan>& spans) {
  Json list = Json::array();
  for (const auto& span : spans) {
    Json element = Json::object();
    element["start"] = span.start;
    element["end"] = span.end;
    if (span.app) element["app"] = *span.app;
    list.push_back(std::move(element));
  }
  return list;
}

void registerActivityCommands(CommandRouter& router, ActivityLog& log, platform::ActivitySampler& sampler) {
  router.add("activity_sample", [&sampler](const Call&) -> Result<Json> {
    const auto sample = sampler.sample();
    Json answer = Json::object();
    answer["idleMs"] = sample.idleMs ? Json(*sample.idleMs) : Json(nullptr);
    answer["app"] = sample.app ? Json(*sample.app) : Json(nullptr);
    return answer;
  });
  router.add("activity_support", [&sampler](const Call&) -> Result<Json> {
    const auto support = sampler.support();
    Json answer = Json::object();
    answer["idle"] = support.idle;
    answer["app"] = support.app;
    if (support.appNote) answer["appNote"] = *support.appNote;
    return answer;
  });
  router.add("activity_append", [&log](const Call& call) -> Result<Json> {
    const auto spans = spansArgument(call.args, "spans");
    const Status appended = log.append(spans, nowMs());
    return appended.ok() ? Result<Json>(nullptr) : Result<Json>::failure(appended.error());
  });
  router.add("activity_read", [&log](const Call& call) -> Result<Json> {
    const double from = call.args.number("from");
    const double to = call.args.number("to");
    return spansJson(log.read(from, to));
  });
  router.add("activity_clear", [&log](const Call&) -> Result<Json> {
    log.clear();
    return Json(nullptr);
  });
}

}  // namespace ombravel::activity
