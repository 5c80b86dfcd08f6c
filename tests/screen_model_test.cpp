// The screen model's line drawn again from a change (DrawnLine) against the line drawn whole on a
// fresh copy of the same screen, over random edits: every screen, cursor and place the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen_model.h"

namespace {

using line_editor::Charset;
using screen_model::DrawnLine;
using screen_model::Place;
using screen_model::Screen;

// What a line may hold, as the editor stores it: narrow, wide and combining characters, tabs,
// control bytes, bytes that are no whole character.
const char* const kPiecesUtf8[] = {"a",           " ",
                                   "\t",          "\x01",
                                   "\x1b",        "\xe5\xbc\xa0",
                                   "\xcc\x81",    "\xe2\x80\x8b",
                                   "\xc2\x85",    "\xe5",
                                   "\xbc",        "\xf0\x9f\x98\x80",
                                   "\xef\xbc\xa1"};
const char* const kPiecesGb[] = {"a",        " ",
                                 "\t",       "\x7f",
                                 "\xd5\xc5", "\xd5",
                                 "\xc5",     "\x81\x30\x84\x36",
                                 "\x81\x30", "\x95\x32\x82\x36"};

std::vector<std::string> Places(const std::vector<Place>& places) {
  std::vector<std::string> text;
  for (const Place& place : places)
    text.push_back(std::to_string(place.row) + ":" + std::to_string(place.column));
  return text;
}

struct Case {
  Charset charset;
  int width;
  std::string row_text;  // drawn before the line
};

class DrawnLineTest : public testing::TestWithParam<Case> {};

TEST_P(DrawnLineTest, DrawsWhatTheWholeLineDrawnAgainDraws) {
  const Case& c = GetParam();
  Screen base(c.charset, c.width, true);
  base.Draw(c.row_text);
  std::mt19937 random(c.width * 31 + static_cast<int>(c.charset));
  DrawnLine drawn(c.charset, c.width);
  std::string line;
  for (int edit = 0; edit < 3000; ++edit) {
    const std::size_t at = random() % (line.size() + 1);
    if (random() % 3 == 0 && !line.empty()) {
      line.erase(at, 1 + random() % 3);
    } else if (c.charset == Charset::kUtf8) {
      line.insert(at, kPiecesUtf8[random() % std::size(kPiecesUtf8)]);
    } else {
      line.insert(at, kPiecesGb[random() % std::size(kPiecesGb)]);
    }
    if (line.size() > 60) line.erase(random() % line.size());
    drawn.Update(base, false, line);

    Screen whole(c.charset, c.width, true);
    whole.Draw(c.row_text);
    std::vector<Place> places;
    screen_model::DrawLine(whole, line, places);
    SCOPED_TRACE("edit " + std::to_string(edit) + ", line of " + std::to_string(line.size()) +
                 " bytes");
    ASSERT_EQ(drawn.screen().Rows(), whole.Rows());
    ASSERT_EQ(drawn.screen().rows(), whole.rows());
    ASSERT_EQ(drawn.screen().row(), whole.row());
    ASSERT_EQ(drawn.screen().column(), whole.column());
    ASSERT_EQ(drawn.screen().pending(), whole.pending());
    ASSERT_EQ(Places(drawn.places()), Places(places));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DrawnLineTest,
    testing::Values(
        Case{Charset::kUtf8, 3, "> "}, Case{Charset::kUtf8, 4, "abc"}, Case{Charset::kUtf8, 5, ""},
        Case{Charset::kUtf8, 7, "\xe5\xbc\xa0>"},
        // The row text drawn over: cells after the line's start that the line may or
        // may not cover, a wide character's half among them.
        Case{Charset::kUtf8, 13, "\xe5\xbc\xa0\xe5\xbc\xa0xyz\r> "},
        // The rows below the line's start shown before it.
        Case{Charset::kUtf8, 5, "abcdefghijklm\x1b[2A"},
        // A character with more marks than a cell holds in place, in the cells
        // after the line's start, which the redraw takes from the row text.
        Case{Charset::kUtf8, 13,
             "> xye\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81z\r> "},
        Case{Charset::kUtf8, 100000, "> "}, Case{Charset::kGb, 4, "> "},
        Case{Charset::kGb, 6, "\xd5\xc5\xd5\xc5\xd5\xc5\r\x1b[C"},
        Case{Charset::kGb, 8, "prompt:"}));

TEST(DrawnLineTest, DrawsAllAgainOnANewRowText) {
  Screen base(Charset::kUtf8, 5, true);
  base.Draw("> ");
  DrawnLine drawn(Charset::kUtf8, 5);
  drawn.Update(base, false, "abcdef");
  base.Draw("$");
  drawn.Update(base, true, "abcdef");
  EXPECT_EQ(drawn.screen().Rows(), (std::vector<std::string>{"> $ab", "cdef"}));
  EXPECT_EQ(drawn.places()[0].column, 3);
}

// A character with more marks than a cell holds in place: shown whole, compared whole with
// another screen's, and kept when a copy of the screen draws over it.
TEST(ScreenModelTest, KeepsACharacterWithManyMarksWhole) {
  const auto marked = [](int marks) {
    std::string text = "e";
    for (int i = 0; i < marks; ++i)
      text += "\xcc\x81";
    return text;
  };
  const auto drawn = [](const std::string& text) {
    Screen screen(Charset::kUtf8, 4);
    screen.Draw(text);
    return screen;
  };
  const Screen screen = drawn("a" + marked(10) + "b");
  EXPECT_EQ(screen.Rows(), (std::vector<std::string>{"a" + marked(10) + "b"}));
  EXPECT_TRUE(screen.Shows(drawn("a" + marked(10) + "b"), 0));
  EXPECT_FALSE(screen.Shows(drawn("a" + marked(9) + "b"), 0));
  EXPECT_FALSE(screen.Shows(drawn("a" + marked(9) + "\xcc\x80" + "b"), 0));
  EXPECT_FALSE(screen.Shows(drawn("a" + marked(2) + "b"), 0));
  EXPECT_FALSE(drawn("a" + marked(2) + "b").Shows(screen, 0));

  Screen copy(Charset::kUtf8, 4);
  copy.CopyFrom(screen);
  copy.Draw("\b\b" + marked(12));
  EXPECT_EQ(copy.Rows(), (std::vector<std::string>{"a" + marked(12) + "b"}));
  EXPECT_EQ(screen.Rows(), (std::vector<std::string>{"a" + marked(10) + "b"}));
}

}  // namespace
