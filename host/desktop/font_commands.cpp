#include "desktop/font_commands.h"

#include <algorithm>

#include "base/base64.h"
#include "files/file_services.h"
#include "platform/files.h"
#include "platform/system_fonts.h"

namespace ombravel {

void registerSystemFontCommands(CommandRouter& router) {
  // Font files are large (a CJK font has 5 to 20 MB); the interface names the files it already
  // holds in "known", and gets the bytes of the others only.
  router.add("system_font_for", [](const Call& call) -> Result<Json> {
    const auto text = call.args.text("text");
    const Json& known = call.args.array("known");
    const auto found = platform::findSystemFont(text);
    if (!found) return Json(nullptr);
    Json answer = Json::object();
    answer["path"] = pathText(found->path);
    answer["index"] = found->index;
    answer["bytes"] = nullptr;
    if (std::find(known.begin(), known.end(), answer["path"]) == known.end()) {
      auto bytes = platform::readFile(found->path);
      if (!bytes.ok()) return Result<Json>::failure(bytes.error());
      answer["bytes"] = toBase64(bytes.value());  // as every byte string on the channel
    }
    return answer;
  });
}

}  // namespace ombravel
