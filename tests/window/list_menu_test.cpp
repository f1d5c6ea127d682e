#include "window/list_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Both windows draw these menus and follow these keys.
namespace window {
namespace {

// "label (keys)", "-" for a separator, "!" after a label that is greyed.
std::vector<std::string> Drawn(const std::vector<ListMenuEntry>& menu) {
  std::vector<std::string> drawn;
  for (const ListMenuEntry& entry : menu) {
    if (entry.separated) drawn.push_back("-");
    drawn.push_back(std::string(entry.label) + " (" + entry.keys + ")" +
                    (entry.enabled ? "" : "!"));
  }
  return drawn;
}

TEST(ListMenuTest, OnlyTheAddressListTakesAPaste) {
  EXPECT_EQ(Drawn(ListMenu(ListKind::kAddresses, true, true)),
            (std::vector<std::string>{"Kopieren (Strg+C)", "Einfügen (Strg+V)",
                                      "-", "Alles auswählen (Strg+A)"}));
  EXPECT_EQ(Drawn(ListMenu(ListKind::kDomains, false, false)),
            (std::vector<std::string>{"Kopieren (Strg+C)!", "-",
                                      "Alles auswählen (Strg+A)!"}));
}

TEST(ListMenuTest, KeysAskWhatTheListTakes) {
  const struct {
    ListKind kind;
    char key;
    std::optional<ListCommand> command;
  } rows[] = {
      {ListKind::kAddresses, 'C', ListCommand::kCopy},
      {ListKind::kAddresses, 'V', ListCommand::kPaste},
      {ListKind::kAddresses, 'A', ListCommand::kSelectAll},
      {ListKind::kDomains, 'C', ListCommand::kCopy},
      {ListKind::kDomains, 'V', std::nullopt},
      {ListKind::kDomains, 'A', ListCommand::kSelectAll},
      {ListKind::kAddresses, 'X', std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ListCommandOfKey(row.kind, row.key), row.command) << row.key;
  }
}

}  // namespace
}  // namespace window
