#include "window/list_menu.h"

namespace window {

bool ListTakes(ListKind kind, ListCommand command) {
  return command != ListCommand::kPaste || kind == ListKind::kAddresses;
}

std::vector<ListMenuEntry> ListMenu(ListKind kind, bool has_selection,
                                    bool has_rows) {
  std::vector<ListMenuEntry> menu = {
      {ListCommand::kCopy, "Kopieren", "Strg+C", has_selection, false}};
  if (ListTakes(kind, ListCommand::kPaste)) {
    menu.push_back(
        {ListCommand::kPaste, "Einf\xC3\xBCgen", "Strg+V", true, false});
  }
  menu.push_back({ListCommand::kSelectAll, "Alles ausw\xC3\xA4hlen", "Strg+A",
                  has_rows, true});
  return menu;
}

std::optional<ListCommand> ListCommandOfKey(ListKind kind, char key) {
  std::optional<ListCommand> command;
  switch (key) {
    case 'C':
      command = ListCommand::kCopy;
      break;
    case 'V':
      command = ListCommand::kPaste;
      break;
    case 'A':
      command = ListCommand::kSelectAll;
      break;
    default:
      return std::nullopt;
  }
  if (!ListTakes(kind, *command)) return std::nullopt;
  return command;
}

}  // namespace window
