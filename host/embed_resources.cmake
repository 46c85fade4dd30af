# Writes an assembly file that carries every file of the interface bundle (DIST) and a
# C++ table naming them by absolute path. Files are rewritten only when they change.

file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)

set(asm ".section .rodata\n")
set(declarations "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  file(SHA256 ${DIST}/${file} digest)
  set(symbol "ombravel_resource_${index}")
  string(APPEND asm "/* ${file} ${digest} */\n.balign 16\n.global ${symbol}\n${symbol}:\n.incbin \"${DIST}/${file}\"\n.global ${symbol}_end\n${symbol}_end:\n.byte 0\n")
  string(APPEND declarations "extern \"C\" const std::uint8_t ${symbol}[];\nextern \"C\" const std::uint8_t ${symbol}_end[];\n")
  string(APPEND entries "    {\"/${file}\", {${symbol}, static_cast<std::size_t>(${symbol}_end - ${symbol})}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND asm ".section .note.GNU-stack,\"\",@progbits\n")

set(table "// Generated from the interface bundle; do not edit.
#include <cstddef>
#include <cstdint>
#include \"bridge/resources.h\"

${declarations}
namespace ombravel {

std::span<const ResourceFile> embeddedResources() {
  static const ResourceFile kFiles[] = {
${entries}  };
  return kFiles;
}

}  // namespace ombravel
")

function(write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

write_if_changed(${ASM} "${asm}")
write_if_changed(${TABLE} "${table}")
