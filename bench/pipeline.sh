#!/usr/bin/env bash
# The shell pipeline a user would write for the same job, with the same
# rules: text behind the first "@", cut at 255 bytes, ASCII lower case,
# dropped when the exceptions text holds it, sorted and unique, CR LF ends.
#
#   pipeline.sh IN OUT EXCEPTIONS
set -euo pipefail
export LC_ALL=C
awk -v exceptions="$3" '
  {
    sub(/\r$/, "")
    at = index($0, "@")
    if (at == 0) next
    domain = tolower(substr($0, at + 1, 255))
    if (domain != "" && index(exceptions, domain) > 0) next
    print domain
  }' "$1" | sort -u | awk '{ printf "%s\r\n", $0 }' >"$2"
