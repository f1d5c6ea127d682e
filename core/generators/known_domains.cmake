# Writes OUT, a C++ source that holds the rules of the Public Suffix List at
# PSL, as the list writes them; its top-level domains (the last label of
# every rule, and the ASCII form the list names beside each
# internationalised one); its date; and the free-mail domains of FREE_MAIL.
# The two lists of domains are sorted byte by byte.
file(STRINGS ${PSL} psl_lines ENCODING UTF-8)
set(tlds)
set(rules)
foreach(line IN LISTS psl_lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^// (xn--[a-z0-9-]+)[ (]")
    list(APPEND tlds ${CMAKE_MATCH_1})
  elseif(NOT line STREQUAL "" AND NOT line MATCHES "^//")
    # A rule ends at its first white space.
    string(REGEX REPLACE "[ \t].*" "" line "${line}")
    list(APPEND rules ${line})
    string(REGEX REPLACE "^.*\\." "" label "${line}")
    string(REGEX REPLACE "^[!*]" "" label "${label}")
    if(NOT label STREQUAL "")
      list(APPEND tlds ${label})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES tlds)
list(SORT tlds)

file(STRINGS ${FREE_MAIL} free_mail_lines ENCODING UTF-8)
set(free_mail)
foreach(line IN LISTS free_mail_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  string(TOLOWER "${line}" line)
  if(NOT line STREQUAL "")
    list(APPEND free_mail ${line})
  endif()
endforeach()
list(REMOVE_DUPLICATES free_mail)
list(SORT free_mail)

file(TIMESTAMP ${PSL} psl_date "%Y-%m-%d" UTC)

function(as_array name)
  set(text "constexpr std::string_view ${name}[] = {\n")
  foreach(entry IN LISTS ARGN)
    string(APPEND text "    \"${entry}\",\n")
  endforeach()
  string(APPEND text "};\n")
  set(array "${text}" PARENT_SCOPE)
endfunction()

as_array(kPublicSuffixRules ${rules})
set(rule_array "${array}")
as_array(kTopLevelDomains ${tlds})
set(tld_array "${array}")
as_array(kFreeMailDomains ${free_mail})
file(WRITE ${OUT}.new
"// Made by core/generators/known_domains.cmake from ${PSL} and ${FREE_MAIL}.
#include \"core/internal/collect/known_domains.h\"

namespace core::internal {
namespace {

${rule_array}
${tld_array}
${array}
}  // namespace

std::span<const std::string_view> PublicSuffixRules() {
  return kPublicSuffixRules;
}
std::span<const std::string_view> TopLevelDomains() { return kTopLevelDomains; }
std::span<const std::string_view> FreeMailDomains() { return kFreeMailDomains; }
std::string_view PublicSuffixListDate() { return \"${psl_date}\"; }

}  // namespace core::internal
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
