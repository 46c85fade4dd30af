// libFuzzer target for the command channel: any request text is decoded by commands that
// read every kind of argument, and answered exactly once, without a crash.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/commands.h"

namespace {

ombravel::CommandRouter& router() {
  // Built on the first call and kept for later inputs, so the commands are registered once per
  // process rather than once per input.
  static ombravel::CommandRouter commands = [] {
    using namespace ombravel;
    CommandRouter made;
    // The arguments are read in this order, and the first missing or mistyped one throws, so a
    // later reader runs only when those before it accepted their values.
    made.add("every_kind", [](const Call& call) -> Result<Json> {
      Json all = Json::array();
      all.push_back(call.args.text("text"));
      all.push_back(call.args.textOrNull("maybe") ? 1 : 0);
      all.push_back(call.args.flag("flag"));
      all.push_back(call.args.unsigned64("big"));
      all.push_back(call.args.unsigned16("port"));
      all.push_back(call.args.number("number"));
      all.push_back(call.args.bytes("bytes").size());
      all.push_back(call.args.array("list").size());
      return all;
    });
    made.addDeferred("later", [](const Call& call, Reply reply) { reply(Json(call.args.text("text"))); });
    return made;
  }();
  return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Counts the calls of the reply callback. The check below comes right after dispatch returns,
  // which works because both commands answer before they return: "later" calls its reply at once.
  // No answer and a second answer both abort.
  int answers = 0;
  router().dispatch("main", std::string_view(reinterpret_cast<const char*>(data), size),
                    [&answers](ombravel::Result<ombravel::Json> result) {
                      ++answers;
                      if (result.ok()) (void)ombravel::jsonText(result.value());
                    });
  if (answers != 1) std::abort();
  return 0;
}
