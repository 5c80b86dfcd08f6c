// The line editor on its own: what a line typed with the editing keys becomes, and what the
// terminal is told to show for it, on UTF-8 and GB terminals.
#include "line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "compare.h"

namespace {

using line_editor::Charset;
using line_editor::Editor;

// The keys of a terminal as `stty sane` sets them.
line_editor::Keys SaneKeys() {
  line_editor::Keys keys;
  keys.erase = 0x7f;
  keys.erase2 = 0x08;
  keys.kill = 0x15;         // Ctrl-U
  keys.word_erase = 0x17;   // Ctrl-W
  keys.end_of_file = 0x04;  // Ctrl-D
  keys.literal_next = 0x16;
  keys.reprint = 0x12;  // Ctrl-R
  return keys;
}

// An editor of `charset` with `keys`, after `typed`; its echo goes to `echo` (null: the bytes
// were shown already).
Editor Typed(Charset charset, const std::string& typed, std::string* echo,
             const line_editor::Keys& keys = SaneKeys()) {
  Editor editor(charset);
  editor.SetKeys(keys);
  for (char c : typed)
    editor.Type(static_cast<unsigned char>(c), echo);
  return editor;
}

// Everything the editor hands over for `typed`, each line in [], and its whole echo.
struct Edited {
  std::string lines;
  std::string echo;
};

Edited Edit(Charset charset, const std::string& typed, const line_editor::Keys& keys = SaneKeys()) {
  Edited edited;
  Editor editor = Typed(charset, typed, &edited.echo, keys);
  while (editor.HasLine()) {
    char line[64];
    edited.lines += "[" + std::string(line, editor.TakeLine(line, sizeof line)) + "]";
  }
  return edited;
}

// Backspaces over `columns` columns, as the editor erases them.
std::string Back(int columns) {
  return std::string(columns, '\b') + std::string(columns, ' ') + std::string(columns, '\b');
}

struct EditCase {
  std::string label;
  Charset charset;
  std::string typed;
  std::string lines;
  std::string echo;
};
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.label;
}

class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, StoresAndShowsTheEditedLine) {
  const EditCase& c = GetParam();
  const Edited edited = Edit(c.charset, c.typed);
  EXPECT_TEXT(edited.lines, c.lines);
  EXPECT_TEXT(edited.echo, c.echo);
}

// Typed on a UTF-8 terminal: 张 E5BCA0, 三 E4B889, 李 E69D8E, 😀 F09F9880, Ａ EFBCA1, é C3A9.
const std::string kZhang = "\xe5\xbc\xa0", kSan = "\xe4\xb8\x89", kLi = "\xe6\x9d\x8e";
// The same on a GB terminal.
const std::string kGbZhang = "\xd5\xc5", kGbSan = "\xc8\xfd", kGbLi = "\xc0\xee";

INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorTest,
    ::testing::Values(
        EditCase{"PlainLine", Charset::kUtf8, "bob\n", "[bob\n]", "bob\n"},
        EditCase{"EraseWideUtf8", Charset::kUtf8, kZhang + "\x7f" + kLi + "\n", "[" + kLi + "\n]",
                 kZhang + Back(2) + kLi + "\n"},
        EditCase{"EraseWithCtrlH", Charset::kUtf8, "ab\x08\n", "[a\n]", "ab" + Back(1) + "\n"},
        EditCase{"EraseAtStartDoesNothing", Charset::kUtf8,
                 "\x7f\x7f"
                 "a\n",
                 "[a\n]", "a\n"},
        EditCase{"EraseFourByteUtf8", Charset::kUtf8, "a\xf0\x9f\x98\x80\x7f\n", "[a\n]",
                 "a\xf0\x9f\x98\x80" + Back(2) + "\n"},
        EditCase{"EraseFullwidthLetter", Charset::kUtf8, "\xef\xbc\xa1\x7f\n", "[\n]",
                 "\xef\xbc\xa1" + Back(2) + "\n"},
        EditCase{"EraseNarrowUtf8", Charset::kUtf8, "\xc3\xa9\x7f\n", "[\n]",
                 "\xc3\xa9" + Back(1) + "\n"},
        EditCase{"EraseCombiningMark", Charset::kUtf8, "e\xcc\x81\x7f\n", "[e\n]", "e\xcc\x81\n"},
        // A character cut short is erased whole, as one column.
        EditCase{"EraseCutCharacter", Charset::kUtf8, "a\xe5\xbc\x7f\n", "[a\n]",
                 "a\xe5\xbc" + Back(1) + "\n"},
        EditCase{"EraseGbk", Charset::kGb, kGbZhang + "\x7f" + kGbLi + "\n", "[" + kGbLi + "\n]",
                 kGbZhang + Back(2) + kGbLi + "\n"},
        EditCase{"EraseLowestGbLead", Charset::kGb, "a\x81\x40\x7f\n", "[a\n]",
                 "a\x81\x40" + Back(2) + "\n"},
        EditCase{"EraseHighestGbLead", Charset::kGb, "a\xfe\xfe\x7f\n", "[a\n]",
                 "a\xfe\xfe" + Back(2) + "\n"},
        EditCase{"EraseGb18030FourByteNarrow", Charset::kGb, "a\x81\x30\x81\x30\x7f\n", "[a\n]",
                 "a\x81\x30\x81\x30" + Back(1) + "\n"},
        EditCase{"EraseGb18030ExtensionA", Charset::kGb, "\x81\x39\xee\x39\x7f\n", "[\n]",
                 "\x81\x39\xee\x39" + Back(2) + "\n"},
        EditCase{"EraseGb18030Supplementary", Charset::kGb, "\x95\x32\x82\x36\x7f\n", "[\n]",
                 "\x95\x32\x82\x36" + Back(2) + "\n"},
        // On a GB terminal a UTF-8 sequence is no character: its bytes go one or two at a time.
        EditCase{"GbLeadThenAscii", Charset::kGb,
                 "\x81"
                 "a\x7f\n",
                 "[\n]",
                 "\x81"
                 "a" +
                     Back(2) + "\n"},
        EditCase{"KillUtf8", Charset::kUtf8, kZhang + kSan + "\x15" + "wang\n", "[wang\n]",
                 kZhang + kSan + Back(2) + Back(2) + "wang\n"},
        EditCase{"KillGb", Charset::kGb, "a" + kGbZhang + "\x15\n", "[\n]",
                 "a" + kGbZhang + Back(2) + Back(1) + "\n"},
        EditCase{"WordErase", Charset::kUtf8, "ab " + kZhang + kSan + "\x17\n", "[ab \n]",
                 "ab " + kZhang + kSan + Back(2) + Back(2) + "\n"},
        EditCase{"WordEraseOverTrailingBlanks", Charset::kUtf8, "ab cd  \x17\n", "[ab \n]",
                 "ab cd  " + Back(1) + Back(1) + Back(1) + Back(1) + "\n"},
        EditCase{"LiteralNextStoresAKey", Charset::kUtf8, "a\x16\x7f\x16\x15\n", "[a\x7f\x15\n]",
                 "a^?^U\n"},
        EditCase{"ControlCharactersShowAsCarets", Charset::kUtf8, "\x01\t\x7f\x7f\n", "[\n]",
                 "^A^I" + Back(2) + Back(2) + "\n"},
        EditCase{"ReprintRedrawsTheLine", Charset::kUtf8,
                 "a" + kZhang +
                     "\x12"
                     "b\n",
                 "[a" + kZhang + "b\n]", "a" + kZhang + "^R\na" + kZhang + "b\n"},
        EditCase{"EndOfFileAfterTextHandsItOver", Charset::kUtf8,
                 "ab\x04"
                 "c\n",
                 "[ab][c\n]", "abc\n"},
        EditCase{"EndOfFileOnAnEmptyLineIsTheEnd", Charset::kUtf8, "a\n\x04", "[a\n][]", "a\n"},
        EditCase{"LinesInOrder", Charset::kUtf8, "1\n22\n333\n4", "[1\n][22\n][333\n]",
                 "1\n22\n333\n4"}),
    [](const auto& info) { return info.param.label; });

TEST(LineEditorTest, EchoesNothingWhenTheShellModeHasEchoOff) {
  line_editor::Keys keys = SaneKeys();
  keys.echo = false;
  Edited edited = Edit(Charset::kUtf8,
                       "ab\x7f"
                       "c\n",
                       keys);
  EXPECT_TEXT(edited.lines, "[ac\n]");
  EXPECT_TEXT(edited.echo, "");
  keys.echo_newline = true;
  edited = Edit(Charset::kUtf8,
                "ab\x7f"
                "c\n",
                keys);
  EXPECT_TEXT(edited.echo, "\n");
}

TEST(LineEditorTest, TheTerminalsOtherKeysAreTheirs) {
  line_editor::Keys keys;
  keys.erase = '#';
  keys.kill = '@';
  keys.end_of_line = ';';
  const Edited edited = Edit(Charset::kUtf8, "ab#c\x7f;xy@z\n", keys);
  EXPECT_TEXT(edited.lines, "[ac\x7f;][z\n]");
  EXPECT_TEXT(edited.echo, "ab" + Back(1) + "c^?;xy" + Back(1) + Back(1) + "z\n");
}

// Bytes the terminal already showed are edited as typed and not shown again; what is erased
// after them is erased on the screen.
TEST(LineEditorTest, BytesAlreadyShownAreEditedWithoutEcho) {
  std::string echo;
  Editor editor = Typed(Charset::kUtf8, kZhang + kSan, nullptr);
  editor.Type(0x7f, &echo);
  editor.Type('\n', &echo);
  char line[16];
  ASSERT_TRUE(editor.HasLine());
  EXPECT_EQ(std::string(line, editor.TakeLine(line, sizeof line)), kZhang + "\n");
  EXPECT_TEXT(echo, Back(2) + "\n");
}

TEST(LineEditorTest, RedrawShowsTheLineAsItStands) {
  std::string echo;
  Editor editor = Typed(Charset::kGb, "a\x01" + kGbZhang, nullptr);
  EXPECT_TRUE(editor.LineInProgress());
  editor.Redraw(echo);
  EXPECT_TEXT(echo, "a^A" + kGbZhang);
}

// A key typed ahead of a pause comes from the waiting lines, before the end of the input.
TEST(LineEditorTest, KeysTypedAheadComeFromTheWaitingLines) {
  std::string echo;
  Editor editor = Typed(Charset::kUtf8, "a\nx\n\x04", &echo);
  char line[16];
  EXPECT_EQ(editor.TakeLine(line, sizeof line), 2u);
  unsigned char key = 0;
  ASSERT_TRUE(editor.TakeTypedAhead(key));
  EXPECT_EQ(key, 'x');
  ASSERT_TRUE(editor.TakeTypedAhead(key));
  EXPECT_EQ(key, '\n');
  EXPECT_FALSE(editor.TakeTypedAhead(key));
  ASSERT_TRUE(editor.HasLine());
  EXPECT_EQ(editor.TakeLine(line, sizeof line), 0u);
  EXPECT_FALSE(editor.HasLine());
}

// With no whole line waiting, a key typed ahead is the first of the line in progress.
TEST(LineEditorTest, KeyTypedAheadComesFromTheLineInProgress) {
  std::string echo;
  Editor editor = Typed(Charset::kUtf8, "y" + kZhang, &echo);
  std::string keys;
  for (unsigned char key; editor.TakeTypedAhead(key);)
    keys += static_cast<char>(key);
  EXPECT_EQ(keys, "y" + kZhang);
  EXPECT_FALSE(editor.LineInProgress());
  editor.Type('\n', &echo);
  char line[16];
  EXPECT_EQ(std::string(line, editor.TakeLine(line, sizeof line)), "\n");
}

// A line longer than the reader's buffer is handed over in pieces, in order.
TEST(LineEditorTest, LongLineIsHandedOverInPieces) {
  std::string echo;
  Editor editor = Typed(Charset::kUtf8, "abcdefg\nh\n", &echo);
  std::string pieces;
  char piece[3];
  while (editor.HasLine())
    pieces += "[" + std::string(piece, editor.TakeLine(piece, sizeof piece)) + "]";
  EXPECT_EQ(pieces, "[abc][def][g\n][h\n]");
}

// A hang-up hands over what was typed, then the end.
TEST(LineEditorTest, EndOfInputHandsOverTheLineThenTheEnd) {
  std::string echo;
  Editor editor = Typed(Charset::kUtf8, "ab", &echo);
  editor.EndOfInput();
  char line[16];
  EXPECT_EQ(std::string(line, editor.TakeLine(line, sizeof line)), "ab");
  EXPECT_EQ(editor.TakeLine(line, sizeof line), 0u);
}

}  // namespace
