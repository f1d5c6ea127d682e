#ifndef DOMAINSAMMLER_WINDOW_LIST_MENU_H_
#define DOMAINSAMMLER_WINDOW_LIST_MENU_H_

#include <optional>
#include <vector>

namespace window {

// What a list offers in its context menu and to the keys, the same in both
// windows: both lists copy their selected rows and select all; only the
// address list takes a paste, which replaces it.
enum class ListCommand { kCopy, kPaste, kSelectAll };

// Which list the user works in.
enum class ListKind { kAddresses, kDomains };

struct ListMenuEntry {
  ListCommand command;
  const char* label;  // "Kopieren"
  const char* keys;   // "Strg+C", for a toolkit that shows no keys itself
  bool enabled;
  bool separated;  // a separator goes before it
};

// The context menu of a list of kind `kind`, with or without a selection
// and rows.
std::vector<ListMenuEntry> ListMenu(ListKind kind, bool has_selection,
                                    bool has_rows);

// What Strg and the key `key` (an upper-case letter, as a virtual key
// names it) ask of a list of kind `kind`; nullopt for what it does not
// take.
std::optional<ListCommand> ListCommandOfKey(ListKind kind, char key);

// Whether a list of kind `kind` takes `command`.
bool ListTakes(ListKind kind, ListCommand command);

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_LIST_MENU_H_
