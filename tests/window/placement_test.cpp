/*
 * Checks two layout functions against tables of worked pixel values: FitOnScreen, which brings the
 * designed frame into a screen's available area, and PlaceComponents, which divides a client area
 * among the controls. The text in a row is printed when that row fails. Changing the designed
 * sizes or minimums means working these numbers out again.
 */
#include "window/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window {

// GoogleTest finds this by argument-dependent lookup, so it must stay in Rect's own namespace;
// inside the unnamed one it would not be found.
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "{" << rect.left << ", " << rect.top << ", " << rect.width << ", "
       << rect.height << "}";
}

namespace {

// Where the window opens on screens of every size.
TEST(PlacementTest, FitsDesignedFrameOnScreen) {
  // Moving comes before shrinking: at 1366x740 the frame keeps its 1302x654 and ends flush, 64 +
  // 1302 = 1366 and 86 + 654 = 740.
  const struct {
    const char* screen;
    Rect available;
    Rect placed;
  } cases[] = {
      {"full HD: as designed", {0, 0, 1920, 1050}, kDesignedFrame},
      {"1366x768 laptop: moved left", {0, 0, 1366, 740}, {64, 86, 1302, 654}},
      {"full HD at 150 %: moved, then shrunk to the width",
       {0, 0, 1280, 690},
       {0, 36, 1280, 654}},
      {"small: shrunk to the whole area", {0, 0, 800, 600}, {0, 0, 800, 600}},
      {"panel on the left and a second screen's offset",
       {1920 + 48, 0, 1366 - 48, 768},
       {1920 + 48, 103, 1302, 654}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitOnScreen(kDesignedFrame, c.available), c.placed) << c.screen;
  }
}

TEST(PlacementTest, PlacesComponents) {
  // At width 1600 the lists grow from 241 + 375 = 616 to 364 + 566 = 930, and the controls beside
  // them shift by the same 314.
  const struct {
    const char* size;
    Size client;
    std::vector<Rect> places;
  } cases[] = {
      {"as designed",
       kDesignedClient,
       {{0, 0, 241, 627},
        {241, 0, 375, 627},
        {630, 25, 75, 25},
        {635, 55, 75, 25},
        {660, 105, 521, 21},
        {715, 25, 466, 25},
        {720, 55, 461, 25}}},
      {"wider: the lists take the difference",
       {1600, 900},
       {{0, 0, 364, 900},
        {364, 0, 566, 900},
        {944, 25, 75, 25},
        {949, 55, 75, 25},
        {974, 105, 521, 21},
        {1029, 25, 466, 25},
        {1034, 55, 461, 25}}},
      {"800x600 screen: lists at their least, field narrower",
       {784, 573},
       {{0, 0, 120, 573},
        {120, 0, 160, 573},
        {294, 25, 75, 25},
        {299, 55, 75, 25},
        {324, 105, 452, 21},
        {379, 25, 397, 25},
        {384, 55, 392, 25}}},
      {"smallest",
       MinimumClientSize(),
       {{0, 0, 120, 201},
        {120, 0, 160, 201},
        {294, 25, 75, 25},
        {299, 55, 75, 25},
        {324, 105, 240, 21},
        {379, 25, 185, 25},
        {384, 55, 180, 25}}},
  };
  for (const auto& c : cases) {
    const ComponentPlaces placed = PlaceComponents(c.client);
    // Same order as the rows of places above.
    EXPECT_EQ((std::vector<Rect>{placed.addresses, placed.domains, placed.load,
                                 placed.collect, placed.exceptions,
                                 placed.address_count, placed.domain_count}),
              c.places)
        << c.size;
    EXPECT_EQ(placed.address_mode,
              (Rect{placed.exceptions.left, 134, 200, 17}));
    EXPECT_EQ(placed.free_mail, (Rect{placed.exceptions.left, 155, 200, 17}));
    EXPECT_EQ(placed.group, (Rect{placed.exceptions.left, 176, 200, 17}));
    // The check boxes keep their tops at every size, so the last must fit the smallest height: 176
    // + 17 = 193.
    EXPECT_LE(placed.group.bottom(), MinimumClientSize().height);
  }
}

}  // namespace
}  // namespace window
