// The line editor on its own: where keys end, how wide characters are, what a line typed with
// the editing keys becomes, and what the terminal shows for it, on UTF-8 and GB terminals. The
// echo is drawn on a screen model (screen_model.h) after a prompt; each case compares the lines
// handed over, the line left being edited and the screen's rows, whole, and checks that the
// screen shows the row text and the line with the cursor where the line's cursor is.
#include "line_editor.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compare.h"
#include "editor_terminal.h"
#include "keys.h"
#include "unicode_width.h"

namespace {

using editor_terminal::EditorTerminal;
using editor_terminal::SaneKeys;
using line_editor::Charset;

constexpr Charset kUtf8 = Charset::kUtf8;
constexpr Charset kGb = Charset::kGb;

// Typed on a UTF-8 terminal: 张 E5BCA0, 三 E4B889, 李 E69D8E; and on a GB one.
const std::string kZhang = "\xe5\xbc\xa0", kSan = "\xe4\xb8\x89", kLi = "\xe6\x9d\x8e";
const std::string kGbZhang = "\xd5\xc5", kGbSan = "\xc8\xfd", kGbLi = "\xc0\xee";
// A combining acute accent, U+0301, on each.
const std::string kAcute = "\xcc\x81", kGbAcute = "\x81\x30\xbc\x37";
// A wide emoji, U+1F600, and the variation selector that asks for its emoji style, U+FE0F.
const std::string kGrin = "\xf0\x9f\x98\x80", kEmojiStyle = "\xef\xb8\x8f";

using namespace keys;

// Wraps the text in the markers a terminal sends around a paste (ESC [ 200 ~ and ESC [ 201 ~), so
// that the editor stores its bytes instead of obeying them. Without the markers the same bytes
// count as typed: "ab\x15c" then leaves "c", as Ctrl-U kills what is before it.
std::string Pasted(const std::string& text) {
  return kPaste + text + kPasteEnd;
}

// The screen's rows from `first` on, without the empty ones at its end.
std::vector<std::string> Rows(const EditorTerminal& terminal, int first = 0) {
  std::vector<std::string> rows = terminal.screen().Rows(first);
  // Drops empty rows from the bottom up and stops at the first row with text, so an empty row
  // between others stays and is compared: entering "a" and then an empty line gives "> a", "", and
  // whatever comes next. A screen with nothing on it gives an empty vector.
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

// The line being edited with a | where the cursor is.
std::string LineWithCursor(EditorTerminal& terminal) {
  // A copy, so that putting in the bar leaves the editor's own line alone. The cursor is a byte
  // offset into the line, not a count of characters or columns: with one UTF-8 ideograph before
  // it, it is 3. A bar inside a character's bytes would therefore show a cursor that stands in the
  // wrong place.
  std::string line = terminal.editor().line();
  return line.insert(terminal.editor().cursor(), "|");
}

// ---- Where a key ends ------------------------------------------------------------------------

struct KeyCase {
  // The label becomes part of the test's name, so it has to be unique in its table and made of
  // letters and digits.
  std::string label;
  Charset charset;
  std::string bytes;
  // Zero means that the bytes so far may be the start of a longer key, so the caller has to keep
  // them and wait. E5 BC, two bytes of a three-byte character, gives 0 here and 2 in the next
  // field, where the wait is over and the bytes are taken as they are.
  std::size_t length;           // more may come
  std::size_t complete_length;  // nothing more came in a short wait
};
// GoogleTest finds this overload through the type's namespace and prints the label when a case
// fails. Without it the struct would be shown as a dump of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.label;
}

class KeyLengthTest : public ::testing::TestWithParam<KeyCase> {};

// A key that breaks off ends before the byte that does not fit, so that byte still acts as a key
// of its own: E5 BC 7F gives 2 and leaves the DEL to erase. ESC with a whole character after it is
// one Alt key, 1 + 3 = 4 bytes for a UTF-8 ideograph, but ESC before another ESC or a control is a
// key alone. In a CSI sequence the parameters come first, then the intermediates, then one final
// byte; a parameter after an intermediate ends the key before itself.
TEST_P(KeyLengthTest, EndsWhereTheKeyEnds) {
  const KeyCase& c = GetParam();
  // The same bytes are measured twice, first as if more could follow and then as if the wait had
  // run out. Where the key is whole, or broken by a later byte, the two answers agree; they differ
  // where the bytes simply stop, such as ESC [ with 0 and 2.
  EXPECT_EQ(line_editor::KeyLength(c.charset, c.bytes.data(), c.bytes.size(), false), c.length);
  EXPECT_EQ(line_editor::KeyLength(c.charset, c.bytes.data(), c.bytes.size(), true),
            c.complete_length);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyLengthTest,
    ::testing::Values(
        KeyCase{"Ascii", kUtf8, "ab", 1, 1}, KeyCase{"Control", kUtf8, "\x7f", 1, 1},
        KeyCase{"Utf8TwoBytesLedByC2", kUtf8, "\xc2\xb0", 2, 2},
        KeyCase{"Utf8ThreeBytes", kUtf8, kZhang + "a", 3, 3},
        KeyCase{"Utf8FourBytes", kUtf8, "\xf0\x9f\x98\x80", 4, 4},
        KeyCase{"Utf8CutShort", kUtf8, "\xe5\xbc", 0, 2},
        KeyCase{"Utf8LeadAlone", kUtf8, "\xc2", 0, 1},
        KeyCase{"Utf8BrokenByAscii", kUtf8, "\xe5\x41", 1, 1},
        KeyCase{"Utf8BrokenByControl", kUtf8, "\xe5\xbc\x7f", 2, 2},
        KeyCase{"Utf8LoneContinuation", kUtf8, "\x80\x80", 1, 1},
        KeyCase{"Utf8NoLead", kUtf8, "\xc0\x80", 1, 1}, KeyCase{"Utf8F5", kUtf8, "\xf5\x80", 1, 1},
        KeyCase{"LoneEsc", kUtf8, "\x1b", 0, 1}, KeyCase{"CsiStart", kUtf8, "\x1b[", 0, 2},
        KeyCase{"CsiArrow", kUtf8, "\x1b[Ab", 3, 3},
        KeyCase{"CsiModifier", kUtf8, "\x1b[1;5D", 6, 6},
        KeyCase{"CsiCutInParameters", kUtf8, "\x1b[1;5", 0, 5},
        KeyCase{"CsiPasteStart", kUtf8, kPaste + "x", 6, 6},
        KeyCase{"CsiIntermediate", kUtf8, "\x1b[1 q", 5, 5},
        KeyCase{"CsiBrokenByControl", kUtf8, "\x1b[1\x7f", 3, 3},
        KeyCase{"CsiParameterAfterIntermediate", kUtf8, "\x1b[ 1", 3, 3},
        KeyCase{"CsiBrokenByUtf8", kUtf8, "\x1b[2" + kZhang, 3, 3},
        KeyCase{"Ss3", kUtf8, "\x1bOAx", 3, 3}, KeyCase{"Ss3Cut", kUtf8, "\x1bO", 0, 2},
        KeyCase{"LinuxConsoleFunctionKey", kUtf8, "\x1b[[Ab", 4, 4},
        KeyCase{"LinuxConsoleFunctionKeyCut", kUtf8, "\x1b[[", 0, 3},
        KeyCase{"Ss3BrokenByControl", kUtf8, "\x1bO\x01", 2, 2},
        KeyCase{"AltLetter", kUtf8,
                "\x1b"
                "bc",
                2, 2},
        KeyCase{"AltUtf8", kUtf8, "\x1b" + kZhang, 4, 4},
        KeyCase{"AltUtf8Cut", kUtf8, "\x1b\xe5", 0, 2},
        KeyCase{"EscBeforeEsc", kUtf8, "\x1b\x1b[A", 1, 1},
        KeyCase{"EscBeforeControl", kUtf8, "\x1b\x01", 1, 1},
        KeyCase{"Gbk", kGb, kGbZhang + "a", 2, 2},
        KeyCase{"GbkSecondByteAscii", kGb,
                "\x81"
                "a",
                2, 2},
        KeyCase{"GbkSecondByte80", kGb, "\x81\x80", 2, 2},
        KeyCase{"GbkHighest", kGb, "\xfe\xfe", 2, 2},
        KeyCase{"Gb18030FourBytes", kGb, "\x81\x30\x81\x30", 4, 4},
        KeyCase{"Gb18030ThirdByteFe", kGb, "\x81\x39\xfe\x39", 4, 4},
        KeyCase{"Gb18030CutAfterTwo", kGb, "\x81\x30", 0, 2},
        KeyCase{"Gb18030CutAfterThree", kGb, "\x81\x30\x81", 0, 3},
        KeyCase{"Gb18030BrokenThird", kGb, "\x81\x30\x41", 2, 2},
        KeyCase{"Gb18030BrokenFourth", kGb, "\x81\x30\x81\x41", 3, 3},
        KeyCase{"GbLeadBrokenByDel", kGb, "\x81\x7f", 1, 1},
        KeyCase{"GbLeadAlone", kGb, "\x81", 0, 1}, KeyCase{"Gb80", kGb, "\x80\x81", 1, 1},
        KeyCase{"GbFf", kGb, "\xff", 1, 1}, KeyCase{"GbUtf8Bytes", kGb, kZhang, 2, 2}),
    [](const auto& info) { return info.param.label; });

// ---- How wide a character is -------------------------------------------------------------------

struct WidthCase {
  std::string label;
  Charset charset;
  // The bytes of a single character, which may also be a control or a character cut short; the
  // width below is the number of screen columns it takes.
  std::string character;
  int width;
};
void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.label;
}

class WidthTest : public ::testing::TestWithParam<WidthCase> {};

// A four-byte GB character has to be turned into its code point before its width can be looked up.
// From lead byte 90 on it is a plain count starting at U+10000: 95 32 82 36 is 5 * 12600 + 2 *
// 1260 + 1 * 10 + 6 = 65536 places on, which is U+20000, so it is as wide as the same character in
// the UTF-8 rows.
TEST_P(WidthTest, TakesTheColumnsTerminalsGiveIt) {
  const WidthCase& c = GetParam();
  EXPECT_EQ(line_editor::Width(c.charset, c.character.data(), c.character.size()), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WidthTest,
    ::testing::Values(
        WidthCase{"Ascii", kUtf8, "a", 1}, WidthCase{"ControlAsCaret", kUtf8, "\x01", 2},
        WidthCase{"Degree", kUtf8, "\xc2\xb0", 1}, WidthCase{"Pound", kUtf8, "\xc2\xa3", 1},
        WidthCase{"Section", kUtf8, "\xc2\xa7", 1}, WidthCase{"CombiningAcute", kUtf8, kAcute, 0},
        WidthCase{"NoBreakSpace", kUtf8, "\xc2\xa0", 1},
        WidthCase{"InvertedQuestionMark", kUtf8, "\xc2\xbf", 1},
        WidthCase{"ZeroWidthSpace", kUtf8, "\xe2\x80\x8b", 0},
        WidthCase{"HangulJamoFirst", kUtf8, "\xe1\x84\x80", 2},
        WidthCase{"HangulJamoLastWide", kUtf8, "\xe1\x85\x9f", 2},
        WidthCase{"HangulJamoVowel", kUtf8, "\xe1\x85\xa0", 0},
        WidthCase{"IdeographicSpace", kUtf8, "\xe3\x80\x80", 2},
        WidthCase{"IdeographicFullStop", kUtf8, "\xe3\x80\x82", 2},
        WidthCase{"CornerBracket", kUtf8, "\xe3\x80\x8c", 2},
        WidthCase{"LastHangzhouNumeral", kUtf8, "\xe3\x80\xa9", 2},
        WidthCase{"IdeographicToneMark", kUtf8, "\xe3\x80\xaa", 0},
        WidthCase{"LastWideCjkSymbol", kUtf8, "\xe3\x80\xbe", 2},
        WidthCase{"HalfFillSpace", kUtf8, "\xe3\x80\xbf", 1},
        WidthCase{"FullwidthComma", kUtf8, "\xef\xbc\x8c", 2},
        WidthCase{"FullwidthYen", kUtf8, "\xef\xbf\xa5", 2},
        WidthCase{"FullwidthWon", kUtf8, "\xef\xbf\xa6", 2},
        WidthCase{"HalfwidthLightVertical", kUtf8, "\xef\xbf\xa8", 1},
        WidthCase{"VariationSelector15", kUtf8, "\xef\xb8\x8e", 0},
        WidthCase{"VariationSelector16", kUtf8, "\xef\xb8\x8f", 0},
        WidthCase{"AfterVariationSelectors", kUtf8, "\xef\xb8\x90", 2},
        WidthCase{"ParenthesizedIdeographOne", kUtf8, "\xe3\x88\xa0", 2},
        WidthCase{"Ideograph9FA6", kUtf8, "\xe9\xbe\xa6", 2},
        WidthCase{"Ideograph9FFF", kUtf8, "\xe9\xbf\xbf", 2},
        WidthCase{"LastYiSyllable", kUtf8, "\xea\x92\x8c", 2},
        WidthCase{"AfterYiSyllables", kUtf8, "\xea\x92\x8d", 1},
        WidthCase{"LastHangulSyllable", kUtf8, "\xed\x9e\xa3", 2},
        WidthCase{"AfterHangulSyllables", kUtf8, "\xed\x9e\xa4", 1},
        WidthCase{"MountFuji", kUtf8, "\xf0\x9f\x97\xbb", 2},
        WidthCase{"LastEmoticon", kUtf8, "\xf0\x9f\x99\x8f", 2},
        WidthCase{"AfterEmoticons", kUtf8, "\xf0\x9f\x99\x90", 1},
        WidthCase{"CheckMark", kUtf8, "\xe2\x9c\x85", 2},
        WidthCase{"Star", kUtf8, "\xe2\xad\x90", 2},
        WidthCase{"HotBeverage", kUtf8, "\xe2\x98\x95", 2},
        WidthCase{"Watch", kUtf8, "\xe2\x8c\x9a", 2},
        WidthCase{"ExtensionB", kUtf8, "\xf0\xa0\x80\x80", 2},
        WidthCase{"UnassignedInPlane2", kUtf8, "\xf0\xaa\x9b\xa0", 2},
        WidthCase{"LastOfPlane3", kUtf8, "\xf0\xbf\xbf\xbd", 2},
        WidthCase{"Plane4", kUtf8, "\xf1\x80\x80\x80", 1},
        WidthCase{"CutShort", kUtf8, "\xe5\xbc", 1}, WidthCase{"C1Control", kUtf8, "\xc2\x85", 1},
        WidthCase{"Gbk", kGb, kGbZhang, 2}, WidthCase{"GbkSecondByte80", kGb, "\x81\x80", 2},
        WidthCase{"GbYen", kGb, "\x81\x30\x84\x36", 1},
        WidthCase{"GbCombiningAcute", kGb, kGbAcute, 0},
        WidthCase{"GbHalfFillSpace", kGb, "\x81\x39\xa6\x34", 1},
        WidthCase{"GbIdeograph9FA6", kGb, "\x82\x35\x8f\x33", 2},
        WidthCase{"GbIdeograph9FFF", kGb, "\x82\x35\x98\x32", 2},
        WidthCase{"GbYiFirst", kGb, "\x82\x35\x98\x33", 2},
        WidthCase{"GbHangulFirst", kGb, "\x82\x37\xcf\x35", 2},
        WidthCase{"GbLastHangulSyllable", kGb, "\x83\x36\xbe\x36", 2},
        WidthCase{"GbAfterHangulSyllables", kGb, "\x83\x36\xbe\x37", 1},
        WidthCase{"GbCjkRadical", kGb, "\x81\x38\xfd\x38", 2},
        WidthCase{"GbCheckMark", kGb, "\x81\x37\xbc\x33", 2},
        WidthCase{"GbLastEmoticon", kGb, "\x95\x30\x86\x35", 2},
        WidthCase{"GbAfterEmoticons", kGb, "\x95\x30\x86\x36", 1},
        WidthCase{"GbExtensionB", kGb, "\x95\x32\x82\x36", 2},
        WidthCase{"GbUnassignedBmpIndex", kGb, "\x84\x31\xa5\x30", 1},
        WidthCase{"GbBeyondUnicode", kGb, "\xe3\x32\x9a\x36", 1}),
    [](const auto& info) { return info.param.label; });

#if defined(__GLIBC__)
// The tables give every character the columns the C library's wcwidth gives it in a UTF-8 locale
// (the terminals' widths, U+FE0F's 0 among them: an emoji with it takes the emoji's columns).
// Where wcwidth knows no width (a control, a code point not assigned) the tables give 1, but for
// the supplementary ideographic planes, wide throughout, assigned or not (all but the two
// noncharacters at each plane's end).
TEST(WidthTest, AgreesWithTheCLibrary) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) utf8 = newlocale(LC_CTYPE_MASK, "zh_CN.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr) << "no UTF-8 locale";
  const locale_t before = uselocale(utf8);
  std::string differences;
  char32_t first = 0;
  int first_ours = 0, first_theirs = 0;
  const auto report = [&](char32_t last) {
    char text[96];
    std::snprintf(text, sizeof text, "U+%04X..U+%04X: %d columns, the C library's %d\n",
                  static_cast<unsigned>(first), static_cast<unsigned>(last), first_ours,
                  first_theirs);
    differences += text;
  };
  bool differing = false;
  // From U+0001: NUL, which wcwidth gives 0, is a control like the others.
  for (char32_t code = 1; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const int theirs = wcwidth(static_cast<wchar_t>(code));
    const bool ideographic_plane = code >= 0x20000 && code <= 0x3FFFF && (code & 0xFFFF) <= 0xFFFD;
    const int expected = theirs >= 0 ? theirs : ideographic_plane ? 2 : 1;
    const int ours = line_editor::CodeWidth(code);
    const bool differs = ours != expected;
    if (differing && (!differs || ours != first_ours || theirs != first_theirs)) {
      report(code - 1);
      differing = false;
    }
    if (differs && !differing) {
      first = code;
      first_ours = ours;
      first_theirs = theirs;
      differing = true;
    }
  }
  if (differing) report(0x10FFFF);
  uselocale(before);
  freelocale(utf8);
  EXPECT_TEXT(differences, "");
}
#endif

// ---- Editing -----------------------------------------------------------------------------------

struct EditCase {
  std::string label;
  Charset charset;
  std::string typed;              // after the prompt "> ", in one go
  // Each pair of brackets is one hand-over, with the byte that ended the line inside it. Ctrl-D
  // after text gives brackets without a line end, and an empty pair is the end of the input.
  std::string lines;              // handed over, each in []
  std::string line;               // left being edited, | at the cursor
  // Rows are written without the blanks at their end, so the prompt alone is ">". Bytes are
  // compared, so a GB case lists its rows in GB.
  std::vector<std::string> rows;  // the screen from the prompt's row on
  int width = 80;
};
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.label;
}

// Types the case's keys at once, and again one key at a time (each key edited as it comes, as
// when typed slowly): the lines, the line and the screen must be the same either way.
class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, StoresAndShowsTheEditedLine) {
  const EditCase& c = GetParam();
  // Typing at once lets the editor handle many keys before it draws, while typing key by key makes
  // it draw after each one. A case that passes one way and fails the other points at the drawing
  // or at what is kept between calls, and the trace in the failure tells which way it was.
  for (bool key_by_key : {false, true}) {
    SCOPED_TRACE(key_by_key ? "one key at a time" : "at once");
    EditorTerminal terminal(c.charset, c.width);
    terminal.Output("> ");
    // Gives the editor a turn with nothing typed, so that the prompt is on the screen and the line
    // is still empty when the first key comes.
    terminal.Type("");
    if (key_by_key) {
      // Steps through the case by the editor's own measure of a key, so multi-byte characters and
      // escape sequences are not torn apart. The step has no fixed size and the loop has no
      // increment of its own: it ends because each key found is at least one byte long.
      for (std::size_t at = 0; at < c.typed.size();) {
        // The last argument has to be true. With false, a case that ends in a lone ESC or in half
        // a character would give a size of 0, and the loop would stay at the same place forever.
        const std::size_t size =
            line_editor::KeyLength(c.charset, c.typed.data() + at, c.typed.size() - at, true);
        terminal.Type(c.typed.substr(at, size));
        at += size;
      }
    } else {
      terminal.Type(c.typed);
    }
    // The four checks look at different things: what a reader of the terminal gets, what is still
    // being edited, what is on the screen, and whether the screen and the cursor agree with the
    // line. Check() gives an empty text when they do, and otherwise the text that comes with the
    // failure.
    EXPECT_TEXT(terminal.lines(), c.lines);
    EXPECT_TEXT(LineWithCursor(terminal), c.line);
    EXPECT_EQ(Rows(terminal), c.rows);
    EXPECT_TEXT(terminal.Check(), "");
  }
}

// The keys, alike on both character sets.
std::vector<EditCase> KeyCases(Charset charset) {
  return {
      EditCase{"PlainLine", charset, "bob\n", "[bob\n]", "|", {"> bob"}},
      EditCase{"CrEndsALineAsLf", charset, "bob\r", "[bob\n]", "|", {"> bob"}},
      EditCase{"LeftThenInsert", charset, "ac" + kLeft + "b", "", "ab|c", {"> abc"}},
      EditCase{"CtrlBThenCtrlF",
               charset,
               "ac\x02"
               "b\x06"
               "d",
               "",
               "abcd|",
               {"> abcd"}},
      EditCase{"Ss3Left",
               charset,
               "ac\x1bOD"
               "b",
               "",
               "ab|c",
               {"> abc"}},
      EditCase{"RightAtTheEndStays", charset, "a" + kRight + "b", "", "ab|", {"> ab"}},
      EditCase{"LeftAtTheStartStays", charset, kLeft + "a", "", "a|", {"> a"}},
      EditCase{"Home", charset, "bc" + kHome + "a", "", "a|bc", {"> abc"}},
      EditCase{"CtrlA",
               charset,
               "bc\x01"
               "a",
               "",
               "a|bc",
               {"> abc"}},
      EditCase{"HomeAsCsi1", charset, "bc\x1b[1~a", "", "a|bc", {"> abc"}},
      EditCase{"HomeAsCsi7", charset, "bc\x1b[7~a", "", "a|bc", {"> abc"}},
      EditCase{"HomeAsSs3", charset, "bc\x1bOHa", "", "a|bc", {"> abc"}},
      EditCase{"End", charset, "bc" + kHome + kEnd + "d", "", "bcd|", {"> bcd"}},
      EditCase{"CtrlE",
               charset,
               "bc\x01\x05"
               "d",
               "",
               "bcd|",
               {"> bcd"}},
      EditCase{"EndAsCsi4", charset, "bc" + kHome + "\x1b[4~d", "", "bcd|", {"> bcd"}},
      EditCase{"EndAsCsi8", charset, "bc" + kHome + "\x1b[8~d", "", "bcd|", {"> bcd"}},
      EditCase{"EndAsSs3", charset, "bc" + kHome + "\x1bOFd", "", "bcd|", {"> bcd"}},
      EditCase{"EraseInTheMiddle", charset, "abc" + kLeft + "\x7f", "", "a|c", {"> ac"}},
      EditCase{"CtrlHErasesToo", charset, "abc" + kLeft + "\x08", "", "a|c", {"> ac"}},
      EditCase{"EraseAtTheStartDoesNothing", charset, "ab" + kHome + "\x7f", "", "|ab", {"> ab"}},
      EditCase{"DeleteUnderTheCursor", charset, "abc" + kHome + kDelete, "", "|bc", {"> bc"}},
      EditCase{"DeleteAtTheEndDoesNothing", charset, "ab" + kDelete, "", "ab|", {"> ab"}},
      EditCase{"CtrlKKillsToTheEnd", charset, "abcd" + kLeft + kLeft + "\x0b", "", "ab|", {"> ab"}},
      EditCase{
          "KillBeforeTheCursor", charset, "ab cd" + kLeft + kLeft + "\x15", "", "|cd", {"> cd"}},
      EditCase{"WordEraseBeforeTheCursor",
               charset,
               "ab cd ef" + kLeft + kLeft + "\x17",
               "",
               "ab |ef",
               {"> ab ef"}},
      EditCase{"WordEraseOverBlanksFirst", charset, "ab cd  \x17", "", "ab |", {"> ab"}},
      EditCase{"WordEraseTakesATabForABlank", charset, "ab\x16\tcd\x17", "", "ab\t|", {"> ab"}},
      EditCase{"WordEraseOverATab", charset, "ab\x16\t\x17", "", "|", {">"}},
      EditCase{
          "CtrlLeft", charset, "ab cd ef" + kCtrlLeft + "X", "", "ab cd X|ef", {"> ab cd Xef"}},
      EditCase{"CtrlLeftTwice",
               charset,
               "ab cd ef" + kCtrlLeft + kCtrlLeft + "X",
               "",
               "ab X|cd ef",
               {"> ab Xcd ef"}},
      EditCase{"CtrlLeftOverBlanks",
               charset,
               "ab cd  " + kCtrlLeft + "X",
               "",
               "ab X|cd  ",
               {"> ab Xcd"}},
      EditCase{"RxvtCtrlLeft", charset, "ab cd\x1bOdX", "", "ab X|cd", {"> ab Xcd"}},
      EditCase{"RxvtCtrlRight",
               charset,
               "ab cd ef" + kHome + "\x1bOcX",
               "",
               "abX| cd ef",
               {"> abX cd ef"}},
      EditCase{"AltB",
               charset,
               "ab cd\x1b"
               "bX",
               "",
               "ab X|cd",
               {"> ab Xcd"}},
      EditCase{"CtrlRight",
               charset,
               "ab cd ef" + kHome + kCtrlRight + "X",
               "",
               "abX| cd ef",
               {"> abX cd ef"}},
      EditCase{"CtrlRightOverBlanks",
               charset,
               "ab  cd" + kHome + kCtrlRight + kCtrlRight + "X",
               "",
               "ab  cdX|",
               {"> ab  cdX"}},
      EditCase{"AltF",
               charset,
               "ab cd ef" + kHome +
                   "\x1b"
                   "f\x1b"
                   "fX",
               "",
               "ab cdX| ef",
               {"> ab cdX ef"}},
      EditCase{"ShiftLeftIsLeft", charset, "ab cd\x1b[1;2DX", "", "ab cX|d", {"> ab cXd"}},
      EditCase{"AltLeftIsLeft", charset, "ab cd\x1b[1;3DX", "", "ab cX|d", {"> ab cXd"}},
      EditCase{"CtrlShiftLeftGoesByWords", charset, "ab cd\x1b[1;6DX", "", "ab X|cd", {"> ab Xcd"}},
      EditCase{"CtrlAltLeftGoesByWords", charset, "ab cd\x1b[1;7DX", "", "ab X|cd", {"> ab Xcd"}},
      EditCase{
          "CtrlAltShiftLeftGoesByWords", charset, "ab cd\x1b[1;8DX", "", "ab X|cd", {"> ab Xcd"}},
      EditCase{"CtrlShiftRightGoesByWords",
               charset,
               "ab cd" + kHome + "\x1b[1;6CX",
               "",
               "abX| cd",
               {"> abX cd"}},
      EditCase{"CtrlAltRightGoesByWords",
               charset,
               "ab cd" + kHome + "\x1b[1;7CX",
               "",
               "abX| cd",
               {"> abX cd"}},
      EditCase{"CtrlAltShiftRightGoesByWords",
               charset,
               "ab cd" + kHome + "\x1b[1;8CX",
               "",
               "abX| cd",
               {"> abX cd"}},
      EditCase{"CtrlDeleteIsDelete", charset, "ab" + kHome + "\x1b[3;5~", "", "|b", {"> b"}},
      EditCase{"EndOfFileHandsTheTextOver", charset, "ab\x04", "[ab]", "|", {"> ab"}},
      EditCase{"EndOfFileHandsTheWholeLineOver",
               charset,
               "abc" + kLeft + kLeft + "\x04",
               "[abc]",
               "|",
               {"> abc"}},
      EditCase{"NextLineGoesOnAfterEndOfFile",
               charset,
               "ab\x04"
               "cd\n",
               "[ab][cd\n]",
               "|",
               {"> abcd"}},
      EditCase{"EndOfFileOnAnEmptyLineIsTheEnd", charset, "a\n\x04", "[a\n][]", "|", {"> a"}},
      // A stored LF is shown as ^J, no line end: the next line goes on after it.
      EditCase{"NextLineGoesOnAfterAStoredLineEnd",
               charset,
               "a\x16\n\x04"
               "b",
               "[a\n]",
               "b|",
               {"> a^Jb"}},
      EditCase{"NextLineGoesOnAfterAStoredLineEndAtARowsEnd",
               charset,
               "ab\x16\n\x04"
               "c",
               "[ab\n]",
               "c|",
               {"> ab^", "Jc"},
               5},
      EditCase{"LiteralNextStoresAControl",
               charset,
               "a\x16\x7f\x16\x15\n",
               "[a\x7f\x15\n]",
               "|",
               {"> a^?^U"}},
      EditCase{"LiteralNextStoresEscAlone", charset, "\x16\x1b[A", "", "\x1b[A|", {"> ^[[A"}},
      EditCase{
          "LiteralNextLineEndStaysInTheLine", charset, "a\x16\nb\n", "[a\nb\n]", "|", {"> a^Jb"}},
      EditCase{"ReprintKeepsTheCursor",
               charset,
               "abc" + kLeft +
                   "\x12"
                   "X",
               "",
               "abX|c",
               {"> abc^R", "abXc"}},
      EditCase{"ReprintDrawsTheLineAtOnce", charset, "abc\x12", "", "abc|", {"> abc^R", "abc"}},
      EditCase{"TypedTabIsStoredAndShownAsSpaces", charset, "a\tb", "", "a\tb|", {"> a     b"}},
      EditCase{"CtrlGIsIgnored",
               charset,
               "a\x07"
               "b",
               "",
               "ab|",
               {"> ab"}},
      EditCase{"FunctionKeyIsIgnored", charset, "a\x1b[15~b", "", "ab|", {"> ab"}},
      EditCase{"F1IsIgnored", charset, "a\x1bOPb", "", "ab|", {"> ab"}},
      EditCase{"LinuxConsoleF1IsIgnored", charset, "a\x1b[[Ab", "", "ab|", {"> ab"}},
      EditCase{"LinuxConsoleF5IsIgnored", charset, "a\x1b[[Eb", "", "ab|", {"> ab"}},
      EditCase{"PageUpIsIgnored", charset, "a\x1b[5~b", "", "ab|", {"> ab"}},
      EditCase{"InsertIsIgnored", charset, "a\x1b[2~b", "", "ab|", {"> ab"}},
      EditCase{"PrivateSequenceIsIgnored", charset, "a\x1b[?1hb", "", "ab|", {"> ab"}},
      EditCase{"ModifierBeyondCtrlIsIgnored", charset, "ab\x1b[1;9Dc", "", "abc|", {"> abc"}},
      EditCase{"AltXIsIgnored", charset, "a\x1bxb", "", "ab|", {"> ab"}},
      EditCase{"LoneEscIsIgnored", charset, "a\x1b", "", "a|", {"> a"}},
      EditCase{"EscBeforeAKeyIsIgnored", charset, "ab\x1b\x1b[Dc", "", "ac|b", {"> acb"}},
      EditCase{"StrayPasteEndIsIgnored", charset, "a" + kPasteEnd + "b", "", "ab|", {"> ab"}},
      EditCase{
          "BrokenSequenceIsIgnoredAndTheBreakerActs", charset, "ab\x1b[1\x7f", "", "a|", {"> a"}},
  };
}

// Names each test after its case. GoogleTest requires the names within one instantiation to
// differ; the UTF-8 and the GB run can share theirs because the prefix in front of them differs.
std::string Label(const ::testing::TestParamInfo<EditCase>& info) {
  return info.param.label;
}

// The keys themselves are ASCII, so one list of expectations serves both character sets. Ctrl-D
// hands over what has been typed without ending the row, which is why "ab", Ctrl-D, "cd" and a
// line end give two lines but the single row "> abcd". Ctrl-R writes ^R, goes to the next row and
// draws the line there without the prompt, with the cursor back in its place.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTest, ::testing::ValuesIn(KeyCases(kUtf8)), Label);
INSTANTIATE_TEST_SUITE_P(GbKeys, LineEditorTest, ::testing::ValuesIn(KeyCases(kGb)), Label);

INSTANTIATE_TEST_SUITE_P(
    Characters, LineEditorTest,
    ::testing::Values(
        EditCase{"WideInTheMiddle",
                 kUtf8,
                 kZhang + kLi + kLeft + kSan,
                 "",
                 kZhang + kSan + "|" + kLi,
                 {"> " + kZhang + kSan + kLi}},
        EditCase{"EraseWideInTheMiddle",
                 kUtf8,
                 kZhang + kSan + kLi + kLeft + "\x7f",
                 "",
                 kZhang + "|" + kLi,
                 {"> " + kZhang + kLi}},
        EditCase{"LiteralNextTakesACharacter",
                 kUtf8,
                 "\x16" + kZhang,
                 "",
                 kZhang + "|",
                 {"> " + kZhang}},
        EditCase{"ReprintShowsWideCharacters",
                 kUtf8,
                 "a" + kZhang +
                     "\x12"
                     "b\n",
                 "[a" + kZhang + "b\n]",
                 "|",
                 {"> a" + kZhang + "^R", "a" + kZhang + "b"}},
        EditCase{"AltUtf8IsIgnored", kUtf8, "a\x1b" + kZhang + "b", "", "ab|", {"> ab"}},
        EditCase{"GbLiteralNextTakesACharacter",
                 kGb,
                 "\x16" + kGbZhang,
                 "",
                 kGbZhang + "|",
                 {"> " + kGbZhang}},
        EditCase{"GbAltCharacterIsIgnored", kGb, "a\x1b" + kGbZhang + "b", "", "ab|", {"> ab"}},
        EditCase{"EraseWideAtTheEnd",
                 kUtf8,
                 kZhang + "\x7f" + kLi + "\n",
                 "[" + kLi + "\n]",
                 "|",
                 {"> " + kLi}},
        EditCase{"EraseWithCtrlHAtTheEnd", kUtf8, "ab\x08\n", "[a\n]", "|", {"> a"}},
        EditCase{"EraseFourByteUtf8", kUtf8, "a\xf0\x9f\x98\x80\x7f", "", "a|", {"> a"}},
        EditCase{"EraseFullwidthLetter", kUtf8, "\xef\xbc\xa1\x7f", "", "|", {">"}},
        EditCase{"EraseNarrowUtf8", kUtf8, "\xc3\xa9\x7f", "", "|", {">"}},
        EditCase{"KillUtf8",
                 kUtf8,
                 kZhang + kSan +
                     "\x15"
                     "wang\n",
                 "[wang\n]",
                 "|",
                 {"> wang"}},
        EditCase{
            "WordEraseUtf8", kUtf8, "ab " + kZhang + kSan + "\x17\n", "[ab \n]", "|", {"> ab"}},
        EditCase{"LinesInOrder",
                 kUtf8,
                 "1\n22\n333\n4",
                 "[1\n][22\n][333\n]",
                 "4|",
                 {"> 1", "22", "333", "4"}},
        EditCase{"LedByC2IsOneCharacter",
                 kUtf8,
                 "\xc2\xb0\xc2\xa3\xc2\xa7" + kLeft + "\x7f",
                 "",
                 "\xc2\xb0|\xc2\xa7",
                 {"> \xc2\xb0\xc2\xa7"}},
        EditCase{"LatinOneSymbolsAreShownAsThemselves",
                 kUtf8,
                 "a\xc2\xa0"
                 "b\xc2\xbf\xc2\x9f",
                 "",
                 "a\xc2\xa0"
                 "b\xc2\xbf\xc2\x9f|",
                 {"> a\xc2\xa0"
                  "b\xc2\xbf?"}},
        EditCase{"EmojiWithVariationSelectorIsErasedWhole",
                 kUtf8,
                 "a" + kGrin + kEmojiStyle + "\x7f",
                 "",
                 "a|",
                 {"> a"}},
        EditCase{"CombiningMarkMovesWithItsCharacter",
                 kUtf8,
                 "e" + kAcute + kLeft + "x",
                 "",
                 "x|e" + kAcute,
                 {"> xe" + kAcute}},
        EditCase{"CombiningMarkErasedWithItsCharacter",
                 kUtf8,
                 "ae" + kAcute + "\x7f",
                 "",
                 "a|",
                 {"> a"}},
        EditCase{"CombiningMarkDeletedWithItsCharacter",
                 kUtf8,
                 "e" + kAcute + "b" + kHome + kDelete,
                 "",
                 "|b",
                 {"> b"}},
        EditCase{"CombiningMarkTypedInTheMiddle",
                 kUtf8,
                 "eb" + kLeft + kAcute + "\x7f",
                 "",
                 "|b",
                 {"> b"}},
        EditCase{"MarkThatBeginsTheLineIsShownOnASpace",
                 kUtf8,
                 kAcute + "b",
                 "",
                 kAcute + "b|",
                 {">  " + kAcute + "b"}},
        EditCase{"MarkGetsACharacterBeforeIt",
                 kUtf8,
                 kAcute + "b" + kHome + "e",
                 "",
                 "e" + kAcute + "|b",
                 {"> e" + kAcute + "b"}},
        EditCase{"CutCharacterIsShownAsAQuestionMark",
                 kUtf8,
                 "a\xe5\xbc"
                 "b",
                 "",
                 "a\xe5\xbc"
                 "b|",
                 {"> a?b"}},
        EditCase{"CutCharacterIsErasedWhole", kUtf8, "a\xe5\xbc\x7f", "", "a|", {"> a"}},
        EditCase{"C1ControlIsShownAsAQuestionMark",
                 kUtf8,
                 Pasted("a\xc2\x9b"
                        "b"),
                 "",
                 "a\xc2\x9b"
                 "b|",
                 {"> a?b"}},
        EditCase{"GbWideInTheMiddle",
                 kGb,
                 kGbZhang + kGbLi + kLeft + kGbSan,
                 "",
                 kGbZhang + kGbSan + "|" + kGbLi,
                 {"> " + kGbZhang + kGbSan + kGbLi}},
        EditCase{"GbEraseInTheMiddle",
                 kGb,
                 kGbZhang + kGbSan + kGbLi + kLeft + "\x7f",
                 "",
                 kGbZhang + "|" + kGbLi,
                 {"> " + kGbZhang + kGbLi}},
        EditCase{"EraseGbkAtTheEnd",
                 kGb,
                 kGbZhang + "\x7f" + kGbLi + "\n",
                 "[" + kGbLi + "\n]",
                 "|",
                 {"> " + kGbLi}},
        EditCase{"EraseLowestGbLead", kGb, "a\x81\x40\x7f", "", "a|", {"> a"}},
        EditCase{"EraseHighestGbLead", kGb, "a\xfe\xfe\x7f", "", "a|", {"> a"}},
        EditCase{"EraseGb18030FourByteNarrow", kGb, "a\x81\x30\x81\x30\x7f", "", "a|", {"> a"}},
        EditCase{"EraseGb18030ExtensionA", kGb, "\x81\x39\xee\x39\x7f", "", "|", {">"}},
        EditCase{"GbKill", kGb, "a" + kGbZhang + "\x15\n", "[\n]", "|", {">"}},
        EditCase{
            "GbWordErase", kGb, "ab " + kGbZhang + kGbSan + "\x17\n", "[ab \n]", "|", {"> ab"}},
        EditCase{"GbSecondByte80IsOneCharacter", kGb, "a\x81\x80\x7f", "", "a|", {"> a"}},
        EditCase{"GbSecondByteAsciiIsOneCharacter",
                 kGb,
                 "\x81"
                 "a\x7f",
                 "",
                 "|",
                 {">"}},
        EditCase{
            "Gb18030ThirdByteFeIsOneCharacter", kGb, "a\x81\x30\xfe\x30\x7f", "", "a|", {"> a"}},
        EditCase{"Gb18030WideErased", kGb, "\x95\x32\x82\x36\x7f", "", "|", {">"}},
        EditCase{"Gb18030MovedOverWhole",
                 kGb,
                 "\x81\x30\x84\x36"
                 "b" +
                     kLeft + kLeft + "a",
                 "",
                 "a|\x81\x30\x84\x36"
                 "b",
                 {"> a\x81\x30\x84\x36"
                  "b"}},
        EditCase{"GbCombiningMark",
                 kGb,
                 "e" + kGbAcute + kLeft + "x",
                 "",
                 "x|e" + kGbAcute,
                 {"> xe" + kGbAcute}},
        EditCase{"GbLeadCutByDelIsErasedWhole",
                 kGb,
                 "a\x81\x7f"
                 "b",
                 "",
                 "ab|",
                 {"> ab"}},
        EditCase{"GbLeadCutShortIsShownAsAQuestionMark", kGb, "a\x81", "", "a\x81|", {"> a?"}},
        EditCase{"GbLeadAndTheByteAfterAnIgnoredKeyAreOneCharacter",
                 kGb,
                 "a\x81\x07"
                 "b",
                 "",
                 "a\x81"
                 "b|",
                 {"> a\x81"
                  "b"}},
        EditCase{"GbCtrlLeft",
                 kGb,
                 kGbZhang + " " + kGbSan + kGbLi + kCtrlLeft + "a",
                 "",
                 kGbZhang + " a|" + kGbSan + kGbLi,
                 {"> " + kGbZhang + " a" + kGbSan + kGbLi}}),
    Label);

// The prompt is written once per case, so later lines start at the left edge of their rows. Up
// shows stored lines from the newest to the oldest and stops there; Down comes back, at last to
// the text that was being typed. An empty line is not stored, nor one equal to the newest: after
// b, a, a, two presses of Up reach b. Changes made to a recalled line are lost on walking away
// from it, but entering it stores the result as a new line and leaves the old one as it was.
INSTANTIATE_TEST_SUITE_P(
    History, LineEditorTest,
    ::testing::Values(
        EditCase{"UpRecallsTheNewest",
                 kUtf8,
                 "one\ntwo\n" + kUp,
                 "[one\n][two\n]",
                 "two|",
                 {"> one", "two", "two"}},
        EditCase{"UpTwiceRecallsTheOneBefore",
                 kUtf8,
                 "one\ntwo\n" + kUp + kUp,
                 "[one\n][two\n]",
                 "one|",
                 {"> one", "two", "one"}},
        EditCase{"UpStopsAtTheOldest",
                 kUtf8,
                 "one\ntwo\n" + Times(3, kUp),
                 "[one\n][two\n]",
                 "one|",
                 {"> one", "two", "one"}},
        EditCase{"DownGivesBackTheLineBeingTyped",
                 kUtf8,
                 "one\nx" + kUp + kDown,
                 "[one\n]",
                 "x|",
                 {"> one", "x"}},
        EditCase{
            "DownWithoutUpDoesNothing", kUtf8, "one\nx" + kDown, "[one\n]", "x|", {"> one", "x"}},
        EditCase{"ARecalledLineIsEnteredAsANewOne",
                 kUtf8,
                 "one\ntwo\n" + kUp + kUp + "!\n" + kUp,
                 "[one\n][two\n][one!\n]",
                 "one!|",
                 {"> one", "two", "one!", "one!"}},
        EditCase{"EditsAreDroppedWhenWalkingOn",
                 kUtf8,
                 "one\ntwo\n" + kUp + "X" + kUp + kDown,
                 "[one\n][two\n]",
                 "two|",
                 {"> one", "two", "two"}},
        EditCase{"TheNewestIsNotStoredTwice",
                 kUtf8,
                 "b\na\na\n" + kUp + kUp,
                 "[b\n][a\n][a\n]",
                 "b|",
                 {"> b", "a", "a", "b"}},
        EditCase{
            "EmptyLinesAreNotStored", kUtf8, "a\n\n" + kUp, "[a\n][\n]", "a|", {"> a", "", "a"}},
        EditCase{
            "ALineHandedOverByEndOfFileIsStored", kUtf8, "ab\x04" + kUp, "[ab]", "ab|", {"> abab"}},
        EditCase{"CtrlUpIsUp", kUtf8, "one\n\x1b[1;5A", "[one\n]", "one|", {"> one", "one"}},
        EditCase{"ARecalledLineIsEditedInTheMiddle",
                 kUtf8,
                 "abc\n" + kUp + kLeft + "\x7f\n",
                 "[abc\n][ac\n]",
                 "|",
                 {"> abc", "ac"}},
        EditCase{"GbUp",
                 kGb,
                 kGbZhang + "\n" + kUp + kGbSan,
                 "[" + kGbZhang + "\n]",
                 kGbZhang + kGbSan + "|",
                 {"> " + kGbZhang, kGbZhang + kGbSan}}),
    Label);

// A paste is text: every byte stored, no editing key acting, its line ends ending lines.
INSTANTIATE_TEST_SUITE_P(
    Pastes, LineEditorTest,
    ::testing::Values(
        EditCase{"ControlBytesAreText",
                 kUtf8,
                 Pasted("a\x7f"
                        "b\x15\x04\x16\x12\x17") +
                     "\n",
                 "[a\x7f"
                 "b\x15\x04\x16\x12\x17\n]",
                 "|",
                 {"> a^?b^U^D^V^R^W"}},
        EditCase{
            "LineEndsEndLines", kUtf8, Pasted("one\ntwo"), "[one\n]", "two|", {"> one", "two"}},
        EditCase{"CrEndsALineStoredAsLf", kUtf8, Pasted("a\rb"), "[a\n]", "b|", {"> a", "b"}},
        EditCase{"TabIsStoredAndShownAsSpaces", kUtf8, Pasted("a\tb"), "", "a\tb|", {"> a     b"}},
        EditCase{"EscapeSequenceIsText", kUtf8, Pasted("\x1b[Ax"), "", "\x1b[Ax|", {"> ^[[Ax"}},
        EditCase{"PasteStartInsideIsText",
                 kUtf8,
                 Pasted("a" + kPaste + "b"),
                 "",
                 "a" + kPaste + "b|",
                 {"> a^[[200~b"}},
        EditCase{"MarkersAreNotStored", kUtf8, "a" + kPaste + kPasteEnd + "b", "", "ab|", {"> ab"}},
        EditCase{"PastedInTheMiddle", kUtf8, "ad" + kLeft + Pasted("bc"), "", "abc|d", {"> abcd"}},
        EditCase{"KeysAfterThePasteEdit", kUtf8, Pasted("ab") + "\x7f", "", "a|", {"> a"}},
        EditCase{"WithoutMarkersItIsTyped",
                 kUtf8,
                 "ab\x15"
                 "c",
                 "",
                 "c|",
                 {"> c"}},
        EditCase{"PastedLinesGoToTheHistory",
                 kUtf8,
                 Pasted("one\n") + kUp,
                 "[one\n]",
                 "one|",
                 {"> one", "one"}},
        EditCase{"GbPaste",
                 kGb,
                 Pasted(kGbZhang + "\x01\n" + kGbSan),
                 "[" + kGbZhang + "\x01\n]",
                 kGbSan + "|",
                 {"> " + kGbZhang + "^A", kGbSan}}),
    Label);

// Lines wrapped over rows at narrow widths, down to 3 columns: one more than a wide character.
INSTANTIATE_TEST_SUITE_P(
    Rows, LineEditorTest,
    ::testing::Values(
        EditCase{"WrapsAtTheWidth", kUtf8, "abcdef", "", "abcdef|", {"> abc", "def"}, 5},
        EditCase{"FullRowPutsTheCursorOnTheNext",
                 kUtf8,
                 "abcdefgh",
                 "",
                 "abcdefgh|",
                 {"> abc", "defgh"},
                 5},
        EditCase{"InsertInAMiddleRow",
                 kUtf8,
                 "abcdefghij" + Times(6, kLeft) + "X",
                 "",
                 "abcdX|efghij",
                 {"> abc", "dXefg", "hij"},
                 5},
        EditCase{"EraseInAMiddleRow",
                 kUtf8,
                 "abcdefghij" + Times(5, kLeft) + "\x7f",
                 "",
                 "abcd|fghij",
                 {"> abc", "dfghi", "j"},
                 5},
        EditCase{
            "EraseBackAcrossRows", kUtf8, "abcdefgh" + Times(6, "\x7f"), "", "ab|", {"> ab"}, 5},
        EditCase{"HomeAcrossRows",
                 kUtf8,
                 "abcdefgh" + kHome + "X",
                 "",
                 "X|abcdefgh",
                 {"> Xab", "cdefg", "h"},
                 5},
        EditCase{"EndAcrossRows",
                 kUtf8,
                 "abcdefgh" + kHome + kEnd + "X",
                 "",
                 "abcdefghX|",
                 {"> abc", "defgh", "X"},
                 5},
        EditCase{"EnterInAnUpperRow",
                 kUtf8,
                 "abcdefgh" + kHome + "\n",
                 "[abcdefgh\n]",
                 "|",
                 {"> abc", "defgh"},
                 5},
        EditCase{"WideCharacterThatDoesNotFitStartsTheNextRow",
                 kUtf8,
                 kZhang + kSan,
                 "",
                 kZhang + kSan + "|",
                 {">", kZhang, kSan},
                 3},
        EditCase{"WideInsertedInAMiddleRow",
                 kUtf8,
                 kZhang + kSan + kLi + kLeft + kLeft + "a",
                 "",
                 kZhang + "a|" + kSan + kLi,
                 {">", kZhang + "a", kSan, kLi},
                 3},
        EditCase{"WideErasedBackAcrossRows",
                 kUtf8,
                 kZhang + kSan + kLi + Times(3, "\x7f"),
                 "",
                 "|",
                 {">"},
                 3},
        EditCase{"NarrowBeforeWideAtThreeColumns",
                 kUtf8,
                 "a" + kZhang + "b" + kZhang,
                 "",
                 "a" + kZhang + "b" + kZhang + "|",
                 {"> a", kZhang + "b", kZhang},
                 3},
        EditCase{"WideErasedFromAMiddleRow",
                 kUtf8,
                 "a" + kZhang + "b" + kZhang + kLeft + kLeft + "\x7f",
                 "",
                 "a|b" + kZhang,
                 {"> a", "b" + kZhang},
                 3},
        EditCase{"CaretSplitOverRows", kUtf8, "a\x16\x01", "", "a\x01|", {"> a^", "A"}, 4},
        EditCase{"TabToTheRowsEnd",
                 kUtf8,
                 "abcdefg" + Pasted("\t") + "x",
                 "",
                 "abcdefg\tx|",
                 {"> abcdefg", "x"},
                 10},
        EditCase{"RecalledLineOverRows",
                 kUtf8,
                 "abcdefgh\n" + kUp,
                 "[abcdefgh\n]",
                 "abcdefgh|",
                 {"> abc", "defgh", "abcde", "fgh"},
                 5},
        EditCase{"WalkingToAShorterLineErasesTheRest",
                 kUtf8,
                 "ab\nabcdefgh\n" + kUp + kUp,
                 "[ab\n][abcdefgh\n]",
                 "ab|",
                 {"> ab", "abcde", "fgh", "ab"},
                 5},
        EditCase{"GbWideAtThreeColumns",
                 kGb,
                 kGbZhang + kGbSan + kLeft + "a",
                 "",
                 kGbZhang + "a|" + kGbSan,
                 {">", kGbZhang + "a", kGbSan},
                 3},
        EditCase{"EmojiWithVariationSelectorWrapsWhole",
                 kUtf8,
                 "ab" + kGrin + kEmojiStyle + "c" + kLeft + kLeft + "X",
                 "",
                 "abX|" + kGrin + kEmojiStyle + "c",
                 {"> abX", kGrin + kEmojiStyle + "c"},
                 5},
        EditCase{"GbFourByteWideAtTheRowsEnd",
                 kGb,
                 "ab\x95\x32\x82\x36",
                 "",
                 "ab\x95\x32\x82\x36|",
                 {"> ab", "\x95\x32\x82\x36"},
                 5}),
    Label);

// The terminal's other keys: a line end besides LF, and keys that are printable bytes.
TEST(LineEditorTest, TheTerminalsOtherKeysAreTheirs) {
  // The tests from here on use TEST, so they run once each without a case and cannot call
  // GetParam(), although they share their name with the class above. This one gives the terminal
  // its own erase, kill and line-end keys.
  line_editor::Keys keys;
  keys.erase = '#';
  keys.kill = '@';
  keys.end_of_line = ';';
  keys.end_of_line2 = 0x0f;  // Ctrl-O
  EditorTerminal terminal(kUtf8, 80, keys);
  terminal.Output("> ");
  // "ab" and # leave "a", "c" follows, the DEL does nothing now that erase is another key, and ;
  // ends the line as "ac;". Then @ kills "xy", "z" is ended by Ctrl-O, and "d" by a plain LF,
  // which still works beside the two extra line ends.
  terminal.Type(
      "ab#c\x7f;xy@z\x0f"
      "d\n");
  EXPECT_TEXT(terminal.lines(), "[ac;][z\x0f][d\n]");
  // Neither ; nor Ctrl-O moves to a new row. Each is shown as a character of the line, the control
  // as ^O, and the next line goes on right behind it, so three lines share one row.
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> ac;z^Od"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// The rest of the terminal's keys as printable bytes, typed in one go after text: each acts as
// its key, none is taken as text.
TEST(LineEditorTest, TheTerminalsOtherPrintableKeysActAmongText) {
  line_editor::Keys keys;
  keys.erase2 = '%';
  keys.word_erase = '&';
  keys.end_of_file = '!';
  keys.literal_next = '\\';
  keys.reprint = '=';
  keys.end_of_line2 = '~';
  EditorTerminal terminal(kUtf8, 80, keys);
  terminal.Output("> ");
  // Traced: & erases "cd" and leaves "ab ", % takes the e away, f is added, and ! hands over "ab
  // f". In the second line the backslash, a single byte here, makes the % after it text, = draws
  // the line again without being stored, and ~ ends the line and is kept as its last byte.
  terminal.Type("ab cd&e%f!g\\%h=i~");
  EXPECT_TEXT(terminal.lines(), "[ab f][g%hi~]");
  EXPECT_TEXT(terminal.Check(), "");
}

// The history keeps the last 1000 lines.
TEST(LineEditorTest, HistoryKeepsTheLast1000Lines) {
  EditorTerminal terminal(kUtf8, 80);
  std::string typed;
  // Enters 1001 lines, "0" to "1000", one more than the history holds, so that "0" has to give
  // way.
  for (int i = 0; i <= 1000; ++i)
    typed += std::to_string(i) + "\n";
  // With 1001 presses of Up, "0" would be reached if it were still stored. The history ends at
  // "1", and the press left over shows that walking past the oldest line stays on it.
  terminal.Type(typed + Times(1001, kUp));
  EXPECT_TEXT(LineWithCursor(terminal), "1|");
  EXPECT_TEXT(terminal.Check(), "");
}

// ---- Echo ------------------------------------------------------------------------------------

struct EchoCase {
  std::string label;
  // One element is one call to Type, which may hold several keys. Two Lefts in one element are
  // written as a single move by two columns, so splitting or joining elements changes the expected
  // echo.
  std::vector<std::string> keys;  // each edited as it comes
  std::string echo;               // everything the editor writes for them
  int width = 80;
};
void PrintTo(const EchoCase& c, std::ostream* os) {
  *os << c.label;
}

class LineEditorEchoTest : public ::testing::TestWithParam<EchoCase> {};

// After the prompt "> " on a UTF-8 terminal.
TEST_P(LineEditorEchoTest, WritesOnlyWhatChanged) {
  // The echo holds what the editor writes and not the prompt, which the program puts out.
  // Comparing it byte for byte catches drawing that ends in the right picture but writes more than
  // it needs to, and this the row checks cannot see.
  const EchoCase& c = GetParam();
  EditorTerminal terminal(kUtf8, c.width);
  terminal.Output("> ");
  for (const std::string& key : c.keys)
    terminal.Type(key);
  EXPECT_TEXT(terminal.echo(), c.echo);
  EXPECT_TEXT(terminal.Check(), "");
}

// A terminal keeps its cursor in the last column once a row is full and moves down when the next
// character comes. So when the text ends at the row's end, a space and a CR are written to bring
// the cursor to the start of the next row; if more text follows at once, they are not needed. At 5
// columns "abc" gives "abc \r", and "abcdef" is written plain. Erasing back over that edge goes up
// one row, right by 4 columns and clears from there. Enter first moves to the line's end, or the
// output after it would be written over the text.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorEchoTest,
    ::testing::Values(
        EchoCase{"TypingAtTheEndWritesEachByteOnce", {"a", kZhang, "b"}, "a" + kZhang + "b"},
        EchoCase{"TypingOverARowsEnd", {"abc", "d", "ef"}, "abc \rdef", 5},
        EchoCase{"TypingOverARowsEndAtOnce", {"abcdef"}, "abcdef", 5},
        EchoCase{"FillingARowGoesToTheNext", {"abcdefgh"}, "abcdefgh \r", 5},
        EchoCase{"WideThatDoesNotFitAfterASpace", {"ab", kZhang}, "ab " + kZhang, 5},
        EchoCase{"InsertDrawsFromTheCursorOn",
                 {"ac", kLeft, "b"},
                 "ac\x1b[D"
                 "bc\x1b[D"},
        EchoCase{"EraseAtTheEnd", {"ab", "\x7f"}, "ab\x1b[D\x1b[J"},
        EchoCase{"EraseInTheMiddle",
                 {"abc", kLeft + kLeft, "\x7f"},
                 "abc\x1b[2D\x1b[D"
                 "bc\x1b[J\x1b[2D"},
        EchoCase{"EraseBackOverARowsEnd", {"abc", "\x7f"}, "abc \r\x1b[A\x1b[4C\x1b[J", 5},
        EchoCase{"EnterMovesToTheEndFirst", {"abc", kHome, "\n"}, "abc\x1b[3D\x1b[3C\n"},
        EchoCase{"AFullPromptIsLeftFirst", {"x"}, " \rx", 2}),
    [](const auto& info) { return info.param.label; });

// A long paste at the line's end is written once, byte for byte, in pieces or at once.
TEST(LineEditorTest, LongPasteIsWrittenOnce) {
  // Without a prompt, 20000 characters at 80 columns fill exactly 250 rows, so the cursor has to
  // be taken to the next row once, at the very end. Another length or width would change the
  // expected end of the echo.
  const std::string text(20000, 'x');
  EditorTerminal at_once(kUtf8, 80);
  at_once.Type(Pasted(text));
  EXPECT_EQ(at_once.echo(), text + " \r");
  EXPECT_TEXT(at_once.Check(), "");
  EditorTerminal in_pieces(kUtf8, 80);
  // The false says that more may follow, here and in the calls below. The paste has to stay open
  // from one call to the next, as its start, its text and its end come separately.
  in_pieces.Type(kPaste, false);
  // The last piece is 20 characters long. No earlier piece ends at a row's end, as a multiple of
  // 999 is one of 80 only from the eightieth piece on, so the echo has no space and CR in the
  // middle.
  for (std::size_t at = 0; at < text.size(); at += 999)
    in_pieces.Type(text.substr(at, 999), false);
  in_pieces.Type(kPasteEnd, false);
  EXPECT_EQ(in_pieces.echo(), text + " \r");
  EXPECT_EQ(in_pieces.editor().line(), text);
}

// Not even when the row is drawn again: after a reprint, a stop or a resize.
TEST(LineEditorTest, EchoOffShowsNothingOfTheLine) {
  line_editor::Keys keys = SaneKeys();
  keys.echo = false;
  EditorTerminal terminal(kUtf8, 80, keys);
  terminal.Output("> ");
  // The keys edit as usual though nothing is shown: "b" is erased, "c" is added, and the reprint
  // writes nothing, not even its ^R. The line is "ac" with the cursor inside it.
  terminal.Type(
      "ab\x7f"
      "c\x12" +
      kLeft);
  terminal.StopAndContinue();
  // Going on after a stop clears the row and writes the prompt again, without the line. The echo
  // is collected from the start of the test, so this also proves that the keys before wrote
  // nothing, and the later checks repeat this text and add to it.
  EXPECT_TEXT(terminal.echo(), "\r\x1b[J> ");
  terminal.Resize(40);
  EXPECT_TEXT(terminal.echo(), "\r\x1b[J> \r\x1b[J> ");
  // The line end is not shown either, since echo_newline is off; the echo stays as it was while
  // the whole line is handed over, whatever the cursor's place in it.
  terminal.Type("\n");
  EXPECT_TEXT(terminal.lines(), "[ac\n]");
  EXPECT_TEXT(terminal.echo(), "\r\x1b[J> \r\x1b[J> ");
  EXPECT_TEXT(terminal.Check(), "");
}

// With the echo off a row text that fills its row leaves the cursor waiting at its end after a
// stop too, where a resize then finds it: the row is drawn again once, not below itself.
TEST(LineEditorTest, EchoOffFullRowIsDrawnOnceAfterAStopAndAResize) {
  line_editor::Keys keys = SaneKeys();
  keys.echo = false;
  const std::string row = "abcdefghijklmn";
  EditorTerminal terminal(kUtf8, row.size(), keys);
  terminal.Output("one\n" + row);
  terminal.Type("");
  terminal.StopAndContinue();
  terminal.Resize(20);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"one", row, "[1]+  Stopped", "$ fg", row}));
  EXPECT_TEXT(terminal.Check(), "");
}

TEST(LineEditorTest, EchoOffWithEchoNewlineShowsOnlyTheLineEnd) {
  line_editor::Keys keys = SaneKeys();
  keys.echo = false;
  keys.echo_newline = true;
  EditorTerminal terminal(kUtf8, 80, keys);
  terminal.Output("> ");
  // Ctrl-D hands over "ab" without a line end and so shows nothing. The one "\n" in the echo
  // belongs to the second line, and the reprint does not add one.
  terminal.Type(
      "ab\x12\x04"
      "cd\n");
  EXPECT_TEXT(terminal.lines(), "[ab][cd\n]");
  EXPECT_TEXT(terminal.echo(), "\n");
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{">"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// ---- The terminal around the line ------------------------------------------------------------

TEST(LineEditorTest, ResizeDrawsTheLineAgainAtTheNewWidth) {
  EditorTerminal terminal(kUtf8, 10);
  terminal.Output("> ");
  terminal.Type("abcdefghijkl" + kLeft + kLeft);
  // Stops the test if the start is not as expected, because the rows after each resize make sense
  // only from this layout. The cursor is between j and k.
  ASSERT_EQ(Rows(terminal), (std::vector<std::string>{"> abcdefgh", "ijkl"}));
  terminal.Resize(6);
  // At 6 columns the prompt's 2 and the ten characters before the cursor make 12, two full rows,
  // so the cursor lands at the start of the third. Going to 20 columns then has to take away the
  // rows that are no longer used.
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> abcd", "efghij", "kl"}));
  EXPECT_TEXT(terminal.Check(), "");
  terminal.Resize(20);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> abcdefghijkl"}));
  EXPECT_TEXT(terminal.Check(), "");
  terminal.Type("X\n");
  EXPECT_TEXT(terminal.lines(), "[abcdefghijXkl\n]");
}

TEST(LineEditorTest, ResizeWithALongPromptGoesUpToItsFirstRow) {
  EditorTerminal terminal(kUtf8, 6);
  // The prompt is 8 columns long and already wraps at 6. To draw again at 4 columns the editor has
  // to go up to the prompt's first row, not just to the row the line starts in, or a piece of the
  // old prompt would be left above.
  terminal.Output("prompt> ");
  terminal.Type(kZhang + "abc" + kLeft);
  terminal.Resize(4);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"prom", "pt>", kZhang + "ab", "c"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// The line is drawn again from the cursor's row up, not from the line's last row: the rows above
// the prompt stay.
TEST(LineEditorTest, ResizeWithTheCursorOnAnUpperRowKeepsTheRowsAbove) {
  EditorTerminal terminal(kUtf8, 5);
  terminal.Output("one\ntwo\n> ");
  terminal.Type("abcdefghijkl" + kHome);
  ASSERT_EQ(Rows(terminal), (std::vector<std::string>{"one", "two", "> abc", "defgh", "ijkl"}));
  terminal.Resize(8);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"one", "two", "> abcdef", "ghijkl"}));
  EXPECT_TEXT(terminal.Check(), "");
  terminal.Type("X\n");
  EXPECT_TEXT(terminal.lines(), "[Xabcdefghijkl\n]");
}

// A row text that fills its row exactly leaves the terminal's cursor waiting on that row: a
// resize draws it again from there, whether it comes before the read has drawn anything, while
// the read waits, after a line handed over without a line end that filled the row, or with the
// echo off (nothing drawn after the row text) after a resize that made the row text fill its row.
TEST(LineEditorTest, ResizeAfterAFullRowTextKeepsTheRowsAbove) {
  const struct {
    const char* label;
    std::string output;
    const char* typed;  // nullptr: the resize comes before the read
    std::string row;
  } cases[] = {
      {"before the read", "one\ntwo\nabcde", nullptr, "abcde"},
      {"while the read waits", "one\ntwo\nabcde", "", "abcde"},
      {"after a line handed over", "one\ntwo\n> ", "abc\x04", "> abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EditorTerminal terminal(kUtf8, 5);
    terminal.Output(c.output);
    if (c.typed) terminal.Type(c.typed);
    terminal.Resize(6);
    EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"one", "two", c.row}));
    terminal.Type("x");
    EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"one", "two", c.row + "x"}));
    EXPECT_TEXT(terminal.Check(), "");
  }
  SCOPED_TRACE("with the echo off");
  line_editor::Keys keys = SaneKeys();
  keys.echo = false;
  EditorTerminal terminal(kUtf8, 10, keys);
  terminal.Output("one\ntwo\nabcde");
  terminal.Type("x");
  terminal.Resize(5);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"one", "two", "abcde"}));
  terminal.Resize(4);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"one", "two", "abcd", "e"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// A tab in the row text stops at the row's last column, as the terminal stops it; the line typed
// after it starts where the terminal's cursor is.
TEST(LineEditorTest, TabInTheRowTextStopsAtTheLastColumn) {
  for (int width : {6, 8}) {
    SCOPED_TRACE(width);
    EditorTerminal terminal(kUtf8, width);
    terminal.Output("title\n\t    ");
    terminal.Type("ab");
    EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"title", "", "   ab"}));
    EXPECT_TEXT(terminal.Check(), "");
  }
}

TEST(LineEditorTest, RedrawShowsTheRowAndTheLineAgain) {
  EditorTerminal terminal(kGb, 80);
  // The row text is what follows the last line end, so "menu" is not drawn again after the stop.
  // The rows are compared from the third on, past "menu" and the line as it was before the stop.
  terminal.Output("menu\n> ");
  terminal.Type("a\x16\x01" + kGbZhang + kLeft);
  terminal.StopAndContinue();
  EXPECT_EQ(Rows(terminal, 2),
            (std::vector<std::string>{"[1]+  Stopped", "$ fg", "> a^A" + kGbZhang}));
  EXPECT_TEXT(terminal.Check(), "");
  // The cursor came back to its place before the ideograph, so "b" goes in there. The stored
  // control is the byte 01, though the screen shows it as ^A.
  terminal.Type("b\n");
  EXPECT_TEXT(terminal.lines(),
              "[a\x01"
              "b" +
                  kGbZhang + "\n]");
}

// A pause's waiting line is drawn again alone.
TEST(LineEditorTest, RedrawWithAnEmptyLineShowsTheRow) {
  EditorTerminal terminal(kUtf8, 80);
  // The row text starts after the line end, so the leading "\n" is missing from the echo checked
  // below.
  terminal.Output("\nPress a key . . .");
  terminal.StopAndContinue();
  EXPECT_TEXT(terminal.echo(), "\r\x1b[JPress a key . . .");
  EXPECT_TEXT(terminal.Check(), "");
}

// A line handed over without a line end stays on its row: a redraw shows it before the next.
TEST(LineEditorTest, RedrawAfterEndOfFileShowsTheLineInTheRow) {
  EditorTerminal terminal(kUtf8, 5);
  terminal.Output("> ");
  terminal.Type(
      "abc\x04"
      "de" +
      kLeft);
  terminal.StopAndContinue();
  // The first two rows hold the line before the stop. At 5 columns the 13 characters of the stop
  // message take three rows and "$ fg" one, so the row drawn again starts at row 6. "> abc" fills
  // its row, and "de" goes to the next.
  EXPECT_EQ(Rows(terminal, 6), (std::vector<std::string>{"> abc", "de"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// The same after a stored LF, shown as ^J, and a hang-up, which hands the line over as
// end-of-file does.
TEST(LineEditorTest, RedrawAfterAStoredLineEndShowsItInTheRow) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Output("> ");
  terminal.Type("a\x16\n\x04");
  terminal.Output(": ");
  terminal.Type("b\x16\n");
  terminal.StopAndContinue();
  terminal.HangUp();
  EXPECT_TEXT(terminal.lines(), "[a\n][b\n][]");
  EXPECT_EQ(Rows(terminal, 3), (std::vector<std::string>{"> a^J: b^J"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// Erased before the row is drawn again: a row that fills the terminal's width keeps its last
// character, where the cursor waits.
TEST(LineEditorTest, RedrawKeepsAFullRowWhole) {
  EditorTerminal terminal(kUtf8, 4);
  terminal.Output("abcd");
  // A turn without keys, so that the editor has met the full row before the stop comes.
  terminal.Type("");
  terminal.StopAndContinue();
  EXPECT_EQ(Rows(terminal, 7), (std::vector<std::string>{"abcd"}));
  EXPECT_TEXT(terminal.Check(), "");
}

TEST(LineEditorTest, ClearedScreenStartsTheRowAgain) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Output("old\n> ");
  // Clearing has to make the editor forget the old row text as well. If "> " were still counted,
  // the line would be taken to start two columns further right than it does.
  terminal.Clear();
  terminal.Output("new> ");
  terminal.Type("a");
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"new> a"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// ---- Keys in pieces, the pause, the end --------------------------------------------------------

TEST(LineEditorTest, KeysInPiecesWaitForTheRest) {
  EditorTerminal terminal(kUtf8, 80);
  // E5 is the first of three bytes. "ab" is edited at once and the rest is held back, which
  // KeyCutShort() reports so that the caller knows to wait a little.
  terminal.Type("ab\xe5", false);
  EXPECT_TRUE(terminal.editor().KeyCutShort());
  // Finishes the character and starts the next key, so the state stays cut short although a key
  // was completed in this call.
  terminal.Type("\xbc\xa0\x1b", false);
  EXPECT_TRUE(terminal.editor().KeyCutShort());
  terminal.Type("[1;", false);
  // Completes ESC [ 1 ; 5 D, Ctrl-Left, out of three calls. There is no blank in the line, so the
  // whole of it is one word and the cursor goes to its start.
  terminal.Type("5D", false);
  EXPECT_FALSE(terminal.editor().KeyCutShort());
  EXPECT_TEXT(LineWithCursor(terminal), "|ab" + kZhang);
  EXPECT_TEXT(terminal.Check(), "");
}

// A character cut short by a wait is taken as it is; the bytes that come later still make it
// whole, as the line's bytes read.
TEST(LineEditorTest, CharacterCutShortByAWaitIsTakenAsItIs) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Output("> ");
  terminal.Type("a\xe5\xbc", true);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> a?"}));
  terminal.Type("\xa0", true);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> a" + kZhang}));
  // One erase takes all three bytes, though they were typed as two keys: what counts is how the
  // line reads now.
  terminal.Type("\x7f\n");
  EXPECT_TEXT(terminal.lines(), "[a\n]");
  EXPECT_TEXT(terminal.Check(), "");
}

// A mark made whole from pieces goes with the character before it, as the bytes read.
TEST(LineEditorTest, MarkMadeWholeFromPiecesGoesWithTheCharacterBefore) {
  EditorTerminal terminal(kGb, 80);
  terminal.Output("> ");
  terminal.Type("a\x81", true);
  // The digit is the byte 30, the second of a four-byte character; with BC 37 after it the line
  // holds the accent's 81 30 BC 37. Until then each piece was taken as it came, and drawing it now
  // has to change what is already on the screen.
  terminal.Type("0", true);
  terminal.Type("\xbc\x37", true);
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> a" + kGbAcute}));
  EXPECT_TEXT(terminal.Check(), "");
  // A single erase empties the line, since the mark and the "a" before it are one step for the
  // cursor.
  terminal.Type("\x7f");
  EXPECT_TEXT(LineWithCursor(terminal), "|");
}

TEST(LineEditorTest, LoneEscIsTakenAfterTheWait) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Type("a\x1b", false);
  EXPECT_TRUE(terminal.editor().KeyCutShort());
  // No new bytes, but the wait is over: the held ESC is taken as a key of its own and ignored.
  // What comes next is therefore plain text, and "[D" is stored instead of moving the cursor left.
  terminal.Type("", true);
  EXPECT_FALSE(terminal.editor().KeyCutShort());
  terminal.Type("[D");
  EXPECT_TEXT(LineWithCursor(terminal), "a[D|");
}

TEST(LineEditorTest, PauseTakesTheFirstKeyPressed) {
  EditorTerminal terminal(kUtf8, 80);
  // Queue() hands in bytes without editing them. The pause uses up "x", and "y" is still there for
  // the line when the next turn comes.
  terminal.editor().Queue("xy", 2);
  EXPECT_TRUE(terminal.Pause());
  terminal.Type("");
  EXPECT_TEXT(LineWithCursor(terminal), "y|");
}

// Pasted keys before the key pressed stay queued, in order, for the next read.
TEST(LineEditorTest, PauseSkipsPastedKeys) {
  EditorTerminal terminal(kUtf8, 80);
  // The key that ends the pause, "q", is taken out from between the paste and "ef". What remains
  // closes up, so the second line reads "cdef".
  const std::string queued = Pasted("ab\ncd") + "q" + "ef";
  terminal.editor().Queue(queued.data(), queued.size());
  EXPECT_TRUE(terminal.Pause());
  terminal.Type("");
  EXPECT_TEXT(terminal.lines(), "[ab\n]");
  EXPECT_TEXT(LineWithCursor(terminal), "cdef|");
  EXPECT_TEXT(terminal.Check(), "");
}

// A paste that arrives in pieces during a pause does not end it; the key after it does.
TEST(LineEditorTest, PasteAcrossAPause) {
  EditorTerminal terminal(kUtf8, 80);
  const std::string pieces[] = {kPaste + "ab", "c\x1b[20", "1~z"};
  terminal.editor().Queue(pieces[0].data(), pieces[0].size());
  EXPECT_FALSE(terminal.Pause(false));
  EXPECT_FALSE(terminal.editor().KeyCutShort());
  terminal.editor().Queue(pieces[1].data(), pieces[1].size());
  EXPECT_FALSE(terminal.Pause(false));
  EXPECT_FALSE(terminal.editor().KeyCutShort());  // no short wait ends the paste
  EXPECT_FALSE(terminal.Pause(true));
  terminal.editor().Queue(pieces[2].data(), pieces[2].size());
  EXPECT_TRUE(terminal.Pause(false));
  terminal.Type("\n");
  EXPECT_TEXT(terminal.lines(), "[abc\n]");
}

// A paste's end parted by a wait longer than a key's: however late its rest comes, the paste
// ends there, and the keys after it are keys again. A character cut short in a paste is still
// left to the wait, which takes it as it is.
TEST(LineEditorTest, PasteEndArrivingLateEndsThePaste) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Output("> ");
  terminal.Type(kPaste + "abc\x1b[20", false);
  EXPECT_FALSE(terminal.editor().KeyCutShort());
  terminal.Type("", true);
  terminal.Type("1~" + kLeft + "X", true);
  EXPECT_TEXT(LineWithCursor(terminal), "abX|c");
  terminal.Type(kPaste + "d\xe5", false);
  EXPECT_TRUE(terminal.editor().KeyCutShort());
  terminal.Type(kPasteEnd + "\n", true);
  EXPECT_TEXT(terminal.lines(),
              "[abXd\xe5"
              "c\n]");
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> abXd?c"}));
  EXPECT_TEXT(terminal.Check(), "");
}

// A stop ends an open paste, also one whose end had begun (the kernel dropped the rest) and one
// still queued: the keys after it are keys again.
TEST(LineEditorTest, StopEndsAnOpenPaste) {
  for (const std::string& before_stop : {kPaste + "ab", kPaste + "ab\x1b[20"}) {
    EditorTerminal terminal(kUtf8, 80);
    terminal.Output("> ");
    terminal.Type(before_stop, false);
    terminal.StopAndContinue();
    terminal.Type(kLeft + "X\x7f\n");
    EXPECT_TEXT(terminal.lines(), "[ab\n]");
    EXPECT_TEXT(terminal.Check(), "");
  }
  EditorTerminal terminal(kUtf8, 80);
  terminal.editor().Queue(kPaste.data(), kPaste.size());
  terminal.StopAndContinue();
  EXPECT_FALSE(terminal.Pause());
  terminal.editor().Queue("q", 1);
  EXPECT_TRUE(terminal.Pause());
  EXPECT_TEXT(terminal.lines(), "");
}

// Other bytes after a begun paste end make it text, a key's bytes too: in a paste they are text
// as well (but a line end).
TEST(LineEditorTest, BytesAfterABegunPasteEndMakeItText) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Output("> ");
  terminal.Type(kPaste + "a\x1b[", true);
  terminal.Type("\x04", true);
  EXPECT_TEXT(LineWithCursor(terminal), "a\x1b[\x04|");
  terminal.Type("\x1b", true);
  terminal.Type("\n");
  EXPECT_TEXT(terminal.lines(), "[a\x1b[\x04\x1b\n]");
  EXPECT_EQ(Rows(terminal), (std::vector<std::string>{"> a^[[^D^["}));
  EXPECT_TEXT(terminal.Check(), "");
}

// The end of the input ends a begun paste end: its bytes are text.
TEST(LineEditorTest, HangUpInAPasteEndTakesItsBytesAsText) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Type(kPaste + "a\x1b[2", true);
  terminal.HangUp();
  EXPECT_TEXT(terminal.lines(), "[a\x1b[2][]");
}

// A pause that takes the key a literal next waited for takes the literal next with it: the key
// after it is a key again.
TEST(LineEditorTest, PauseTakesTheKeyAfterLiteralNextWithIt) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Type("a\x16");
  terminal.editor().Queue("x", 1);
  EXPECT_TRUE(terminal.Pause());
  terminal.Type("\x7f");
  EXPECT_TEXT(LineWithCursor(terminal), "|");
  EXPECT_TEXT(terminal.Check(), "");
}

TEST(LineEditorTest, PauseTakesALoneEscAfterTheWait) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.editor().Queue("\x1b", 1);
  // An ESC may be the start of an arrow key, so the pause does not end on it yet. After the wait
  // it counts as a whole key, ends the pause and is used up, leaving an empty line for the "a".
  EXPECT_FALSE(terminal.Pause(false));
  EXPECT_TRUE(terminal.editor().KeyCutShort());
  EXPECT_TRUE(terminal.Pause(true));
  terminal.Type("a");
  EXPECT_TEXT(LineWithCursor(terminal), "a|");
}

// The end of the input ends a pause and stays for the read after it.
TEST(LineEditorTest, PauseEndsAtTheEndOfTheInput) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.editor().Queue(kPaste.data(), kPaste.size());
  terminal.editor().EndOfInput();
  // Asked twice because the end of the input must not be used up by a pause: a second one returns
  // at once too, and the read after them still gets the empty hand-over. The paste left open does
  // not keep either of them waiting.
  EXPECT_TRUE(terminal.Pause(false));
  EXPECT_TRUE(terminal.Pause(false));
  terminal.Type("");
  EXPECT_TEXT(terminal.lines(), "[]");
}

TEST(LineEditorTest, HangUpHandsOverTheLineThenTheEnd) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Type("ab" + kLeft);
  // The line is handed over whole although the cursor is inside it, and then comes the empty
  // hand-over that tells the reader the input has ended.
  terminal.HangUp();
  EXPECT_TEXT(terminal.lines(), "[ab][]");
}

// The end of the input leaves nothing pending for keys that still come.
TEST(LineEditorTest, HangUpEndsALiteralNext) {
  EditorTerminal terminal(kUtf8, 80);
  terminal.Type("ab\x16");
  terminal.HangUp();
  terminal.Type("x\x01y");
  EXPECT_TEXT(terminal.lines(), "[ab][]");
  EXPECT_TEXT(LineWithCursor(terminal), "y|x");
}

TEST(LineEditorTest, LongLineIsHandedOverInPieces) {
  line_editor::Editor editor(kUtf8);
  editor.SetKeys(SaneKeys());
  const std::string typed = "abcdefg\nh\n";
  editor.Queue(typed.data(), typed.size());
  std::string echo, pieces;
  // Smaller than the first line on purpose. The 8 bytes of "abcdefg\n" go out as 3, 3 and 2, and
  // "h\n" comes as a piece of its own: a piece does not run on into the next line, even where
  // there is room.
  char piece[3];
  // Drives the editor directly, without the screen: each turn may make lines ready, and they are
  // taken out before the next one. The echo is collected because the call needs somewhere to
  // write, but it is not compared.
  while (editor.Edit(echo, true)) {
    // TakeLine() fills the buffer and returns how many bytes it put there. That count makes the
    // string, as the buffer has no ending zero, and the string is built after the call has
    // returned, so it reads the new bytes and not the last piece's.
    while (editor.HasLine())
      pieces += "[" + std::string(piece, editor.TakeLine(piece, sizeof piece)) + "]";
  }
  EXPECT_EQ(pieces, "[abc][def][g\n][h\n]");
}

}  // namespace

// The fuzzer's one terminal for all its runs: released and reset after a session (the echo off)
// that left a history, an open paste, a stop and a resize behind, it is the terminal a new one
// is.
TEST(EditorTerminalTest, ResetMakesTheTerminalANewOne) {
  line_editor::Keys quiet = editor_terminal::SaneKeys();
  quiet.echo = false;
  EditorTerminal reused(kUtf8, 5, quiet);
  reused.Output("> ");
  reused.Type("old\n");
  reused.Type(
      "\xe5\xbc\xa0"
      "e\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81");
  reused.Resize(3);
  reused.StopAndContinue();
  reused.Type(kPaste + std::string("xy"));
  reused.Release();
  line_editor::Keys keys = editor_terminal::SaneKeys();
  keys.kill = 0x18;
  reused.Reset(kGb, 4, keys);
  EditorTerminal fresh(kGb, 4, keys);
  for (EditorTerminal* terminal : {&reused, &fresh}) {
    terminal->Output("$ ");
    terminal->Type(
        "\x1b[A\xd5\xc5"
        "ab\x18"
        "cd\x1b[D");
    terminal->StopAndContinue();
    terminal->Resize(6);
    terminal->Type("\n");
  }
  EXPECT_TEXT(reused.Check(), fresh.Check());
  EXPECT_EQ(Rows(reused), Rows(fresh));
  EXPECT_TEXT(reused.lines(), fresh.lines());
  EXPECT_TEXT(reused.echo(), fresh.echo());
  EXPECT_TEXT(reused.row(), fresh.row());
}
