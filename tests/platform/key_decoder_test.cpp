/*
 * Feeds terminal byte strings to a KeyDecoder and compares the EditorKeys taken from it with
 * tables of expected keys. Rows passed to expect_keys are decoded twice, once with the whole input
 * fed first and once with keys taken between bytes, so a result that depends on how reads are
 * divided shows up. expire() plays the part of a pause after the last byte and settles whatever is
 * unfinished. Characters go through a TypedCharacters object, either a real KeyEncoding or a table
 * that records its conversions. The last test covers split_keys, which cuts a read into raw pieces
 * instead of decoding it.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace kolmaker::platform {

// Failures show keys as the editor sees them.
void PrintTo(const EditorKey& key, std::ostream* out) {
  *out << (key.kind == EditorKey::Kind::code ? "code 0x" : "byte 0x")
       << std::hex << static_cast<int>(key.value);
}

namespace {

// Shorthand for a key that carries one byte. A Shift-JIS pair is therefore two of these in a row,
// as in b(0x95), b(0x5C).
EditorKey b(unsigned char value) { return EditorKey::of_byte(value); }

// The editing codes the terminal's keys are decoded into.
const EditorKey kBreak = EditorKey::typed(EditCode::user_break);
// Expected both for recognised keys that have no editing function, such as Page Up, and for typed
// characters that are broken or cannot be converted.
const EditorKey kBeep = EditorKey::typed(EditCode::beep);
// Two different input bytes lead to this key: 0x08 and the 0x7F that a terminal sends for
// Backspace.
const EditorKey kBackspace = EditorKey::typed(EditCode::backspace);
const EditorKey kTab = EditorKey::typed(EditCode::tab);
const EditorKey kHome = EditorKey::typed(EditCode::home);
const EditorKey kReturn = EditorKey::typed(EditCode::accept);
const EditorKey kEndOfLine = EditorKey::typed(EditCode::end_of_line);
const EditorKey kInsert = EditorKey::typed(EditCode::insert);
const EditorKey kEscape = EditorKey::typed(EditCode::escape);
const EditorKey kRight = EditorKey::typed(EditCode::right);
const EditorKey kLeft = EditorKey::typed(EditCode::left);
const EditorKey kUp = EditorKey::typed(EditCode::up);
const EditorKey kDown = EditorKey::typed(EditCode::down);
// Built with of_code because typed() would give the key equal to byte 0x7F, which is a character
// of the line. Using typed() here would make the Delete expectations compare against the wrong
// key.
const EditorKey kDeleteKey = EditorKey::of_code(EditCode::delete_character);

// Makes one key per byte with no conversion, so it suits expected output in ASCII. Multi-byte text
// would yield its raw bytes, not the Shift-JIS ones the decoder produces. The cast keeps bytes
// from 0x80 up from turning negative where char is signed.
std::vector<EditorKey> chars(const std::string& text) {
  std::vector<EditorKey> keys;
  for (char c : text) keys.push_back(b(static_cast<unsigned char>(c)));
  return keys;
}

// Takes keys until the decoder answers nullopt. Only finished keys come out; a sequence or
// character still being collected stays in the decoder, so more bytes can be fed after a drain.
std::vector<EditorKey> drain(KeyDecoder& decoder) {
  std::vector<EditorKey> keys;
  while (std::optional<EditorKey> key = decoder.take()) keys.push_back(*key);
  return keys;
}

// All bytes first and the keys taken afterwards.
std::vector<EditorKey> decode_at_once(TypedCharacters& characters,
                                      const std::string& bytes, bool expire) {
  // A new decoder for each call keeps an unfinished sequence in one row from reaching the next.
  // The encoding object, however, is shared between calls.
  KeyDecoder decoder(characters);
  for (char c : bytes) decoder.feed(static_cast<unsigned char>(c));
  // Expiry must come after the last byte and before the drain, since it can itself produce a key:
  // a lone ESC becomes kEscape only here.
  if (expire) decoder.expire();
  return drain(decoder);
}

// Each key taken as soon as the byte that completes it arrives, as the
// terminal reads them when bytes come one at a time.
std::vector<EditorKey> decode_byte_by_byte(TypedCharacters& characters,
                                           const std::string& bytes,
                                           bool expire) {
  KeyDecoder decoder(characters);
  std::vector<EditorKey> keys;
  for (char c : bytes) {
    decoder.feed(static_cast<unsigned char>(c));
    // Draining in the middle of a sequence must neither yield a partial key nor disturb what has
    // been collected. For ESC [ D the first two drains return nothing and the third returns kLeft.
    for (const EditorKey& key : drain(decoder)) keys.push_back(key);
  }
  if (expire) decoder.expire();
  // Picks up what expire() produced. Without expiry it finds nothing, because the loop has already
  // drained after the last byte.
  for (const EditorKey& key : drain(decoder)) keys.push_back(key);
  return keys;
}

// One row of a decoding table. The bytes are a std::string so that a row can hold a NUL by giving
// an explicit length. With expire false, input left unfinished is expected to produce no key yet.
struct Case {
  const char* name;
  std::string bytes;
  bool expire;
  std::vector<EditorKey> keys;
};

// Both ways of decoding must give the same keys, so a row states its expectation once. The trace
// puts the row's name into a failure message, since the line number alone is shared by the whole
// table.
void expect_keys(TypedCharacters& characters, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_at_once(characters, c.bytes, c.expire), c.keys);
    EXPECT_EQ(decode_byte_by_byte(characters, c.bytes, c.expire), c.keys);
  }
}

// Supplies a UTF-8 encoding and a matching character locale. The member utf8_ is constructed
// before SetUp runs, so at that moment the locale has not yet been switched.
class KeyDecoderTest : public ::testing::Test {
 protected:
  // The locale belongs to the whole process. If the system lacks C.UTF-8, setlocale returns null
  // and the fatal assertion keeps the test body from running, so the failure points to the
  // environment and not to the decoder.
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  // Goes back to "C", the locale a C++ program starts in, so later tests do not inherit UTF-8.
  // GoogleTest calls this even when SetUp has failed.
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

  KeyEncoding utf8_{"UTF-8"};
};

// The control-key string gives its length, 8, because its last byte is NUL and a plain literal
// would end before it. Bytes 0x00 and 0x01 are not editing codes and come through as ordinary
// bytes.
TEST_F(KeyDecoderTest, PlainBytes) {
  expect_keys(utf8_,
              {
                  {"printable ASCII is itself", "aZ~ 0", false, chars("aZ~ 0")},
                  {"control keys keep their own codes",
                   std::string("\x03\r\t\x08\x01\x0B\x12\x00", 8),
                   false,
                   {kBreak, kReturn, kTab, kBackspace, b(0x01), kHome, kInsert,
                    b(0x00)}},
                  {"the terminal's Backspace is BS",
                   "a\x7F",
                   false,
                   {b('a'), kBackspace}},
              });
}

// ESC is ambiguous until the next byte or expiry. A second ESC settles the first as a key and
// starts waiting itself, so ESC ESC needs expiry for its second key. Any other control byte
// behaves differently: with ESC RETURN the ESC is dropped and only RETURN is delivered.
TEST_F(KeyDecoderTest, Escape) {
  expect_keys(
      utf8_,
      {
          {"a lone ESC is the key once nothing follows",
           "\x1B",
           true,
           {kEscape}},
          {"a lone ESC waits for what follows", "\x1B", false, {}},
          {"ESC ESC is the key and a new start",
           "\x1B\x1B",
           true,
           {kEscape, kEscape}},
          {"ESC and then a sequence", "\x1B\x1B[D", false, {kEscape, kLeft}},
          {"ESC with a control key after it counts the control",
           "\x1B\r",
           false,
           {kReturn}},
      });
}

// Terminals send the same key in several forms: ESC [ with a letter, ESC O with a letter, or ESC [
// with a number and a tilde. The last row places an ordinary x between sequences to show that a
// sequence ends exactly at its final byte and takes nothing from what follows.
TEST_F(KeyDecoderTest, CursorAndEditingKeys) {
  expect_keys(utf8_, {
                         {"up", "\x1B[A", false, {kUp}},
                         {"down", "\x1B[B", false, {kDown}},
                         {"right", "\x1B[C", false, {kRight}},
                         {"left", "\x1B[D", false, {kLeft}},
                         {"application up", "\x1BOA", false, {kUp}},
                         {"application down", "\x1BOB", false, {kDown}},
                         {"application right", "\x1BOC", false, {kRight}},
                         {"application left", "\x1BOD", false, {kLeft}},
                         {"home as a letter", "\x1B[H", false, {kHome}},
                         {"application home", "\x1BOH", false, {kHome}},
                         {"home as 1", "\x1B[1~", false, {kHome}},
                         {"rxvt home", "\x1B[7~", false, {kHome}},
                         {"end as a letter", "\x1B[F", false, {kEndOfLine}},
                         {"application end", "\x1BOF", false, {kEndOfLine}},
                         {"end as 4", "\x1B[4~", false, {kEndOfLine}},
                         {"rxvt end", "\x1B[8~", false, {kEndOfLine}},
                         {"insert", "\x1B[2~", false, {kInsert}},
                         {"delete is the code no byte carries",
                          "\x1B[3~",
                          false,
                          {kDeleteKey}},
                         {"page up beeps", "\x1B[5~", false, {kBeep}},
                         {"page down beeps", "\x1B[6~", false, {kBeep}},
                         {"keys in a row",
                          "\x1B[Dx\x1B[3~\x1BOA",
                          false,
                          {kLeft, b('x'), kDeleteKey, kUp}},
                     });
}

// In the tilde form the first number names the key and the second the modifiers, so 3;2~ is still
// Delete. In the letter form the letter names the key and the first number is 1. The rxvt rows
// carry the modifier in the final byte instead: a lower-case letter, or $, ^ or @ in place of the
// tilde.
TEST_F(KeyDecoderTest, ModifiersMeanTheSameKey) {
  expect_keys(
      utf8_,
      {
          {"Ctrl+Left", "\x1B[1;5D", false, {kLeft}},
          {"Alt+Up", "\x1B[1;3A", false, {kUp}},
          {"Shift+Down", "\x1B[1;2B", false, {kDown}},
          {"Ctrl+Shift+Right", "\x1B[1;6C", false, {kRight}},
          {"Shift+Home", "\x1B[1;2H", false, {kHome}},
          {"Ctrl+End", "\x1B[1;5F", false, {kEndOfLine}},
          {"Shift+Delete", "\x1B[3;2~", false, {kDeleteKey}},
          {"Ctrl+Insert", "\x1B[2;5~", false, {kInsert}},
          {"Ctrl+End as 4", "\x1B[4;5~", false, {kEndOfLine}},
          {"Ctrl+Page Up", "\x1B[5;5~", false, {kBeep}},
          {"modifier in the application form", "\x1BO5D", false, {kLeft}},
          {"rxvt Shift+Up", "\x1B[a", false, {kUp}},
          {"rxvt Ctrl+Left", "\x1BOd", false, {kLeft}},
          {"rxvt Shift+Delete", "\x1B[3$", false, {kDeleteKey}},
          {"rxvt Ctrl+Delete", "\x1B[3^", false, {kDeleteKey}},
          {"rxvt Ctrl+Shift+Home", "\x1B[7@", false, {kHome}},
      });
}

// Plain function keys vanish, while Shift+F3 to Shift+F10 beep. The modifier number is one more
// than the sum of Shift 1, Alt 2 and Ctrl 4, so 2, 4 and 6 include Shift but 3 and 5 do not: 1;6S
// beeps and 1;5R is silent. Shifted rxvt keys have numbers of their own, 25 to 34, and need no
// modifier. After ESC [ [ one more byte must be consumed, or the console's F1 would leave an A in
// the line.
TEST_F(KeyDecoderTest, FunctionKeys) {
  // A key after each shows that the whole sequence went and nothing else.
  expect_keys(
      utf8_,
      {
          {"F1 to F4, application form", "\x1BOP\x1BOQ\x1BOR\x1BOSx", false,
           chars("x")},
          {"F1 to F4 with 1", "\x1B[1;5P\x1B[1;5Q\x1B[1;5R\x1B[1;5Sx", false,
           chars("x")},
          {"F1 to F5 numbered", "\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~x",
           false, chars("x")},
          {"F6 to F10", "\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~x", false,
           chars("x")},
          {"Linux console F1 to F5", "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[Ex",
           false, chars("x")},
          {"F11 and F12", "\x1B[23~\x1B[24~x", false, chars("x")},
          {"Ctrl+F3 is not shifted", "\x1B[1;5Rx", false, chars("x")},
          {"Alt+F3 is not shifted", "\x1B[1;3R\x1B[13;3~x", false, chars("x")},
          {"Shift+F1 and Shift+F2", "\x1B[1;2P\x1B[1;2Q\x1BO2P\x1BO2Qx", false,
           chars("x")},
          {"Shift+F1 and Shift+F2 numbered", "\x1B[11;2~\x1B[12;2~x", false,
           chars("x")},
          {"Shift+F3 and Shift+F4",
           "\x1B[1;2R\x1B[1;2S",
           false,
           {kBeep, kBeep}},
          {"Shift+F3 application form", "\x1BO2R", false, {kBeep}},
          {"Shift+F3 to Shift+F5 numbered",
           "\x1B[13;2~\x1B[14;2~\x1B[15;2~",
           false,
           {kBeep, kBeep, kBeep}},
          {"Shift+F6 to Shift+F10",
           "\x1B[17;2~\x1B[18;2~\x1B[19;2~\x1B[20;2~\x1B[21;2~",
           false,
           {kBeep, kBeep, kBeep, kBeep, kBeep}},
          {"Ctrl+Shift+F4", "\x1B[1;6S", false, {kBeep}},
          {"Alt+Shift+F5", "\x1B[15;4~", false, {kBeep}},
          {"rxvt Shift+F3 to Shift+F10",
           "\x1B[25~\x1B[26~\x1B[28~\x1B[29~\x1B[31~\x1B[32~\x1B[33~\x1B[34~",
           false,
           {kBeep, kBeep, kBeep, kBeep, kBeep, kBeep, kBeep, kBeep}},
          {"rxvt Ctrl+Shift+F3", "\x1B[25^", false, {kBeep}},
          {"rxvt Ctrl+F5", "\x1B[15^x", false, chars("x")},
      });
}

// The trailing character proves that a sequence was consumed to its end and no further. 4294967299
// is 2^32 + 3, so a number that wrapped at 32 bits would become 3 and be taken for Delete. Alt
// with a character swallows the whole character, not just its first byte, and raises no beep even
// when that character is broken or cut short. Pasted text survives because only the two bracketing
// sequences disappear.
TEST_F(KeyDecoderTest, SequencesOfNoKeyAreSwallowedWhole) {
  expect_keys(
      utf8_,
      {
          {"Shift+Tab", "\x1B[Zx", false, chars("x")},
          {"cursor position report", "\x1B[24;1Rx", false, chars("x")},
          {"two numbers that do not start with 1", "\x1B[2;5Ax", false,
           chars("x")},
          {"three numbers", "\x1B[1;2;3Dx", false, chars("x")},
          {"three numbers to a tilde", "\x1B[3;2;1~x", false, chars("x")},
          {"a number too large to be a key's", "\x1B[4294967299~x", false,
           chars("x")},
          {"bracketed paste around what is pasted", "\x1B[200~ab\x1B[201~",
           false, chars("ab")},
          {"a number no key has", "\x1B[99~x", false, chars("x")},
          {"a tilde with no number", "\x1B[~x", false, chars("x")},
          {"a final byte no key has", "\x1B[Ex", false, chars("x")},
          {"a private reply", "\x1B[?1;2cx", false, chars("x")},
          {"focus in", "\x1B[Ix", false, chars("x")},
          {"an intermediate byte", "\x1B[1 Ax", false, chars("x")},
          {"an application key no key has", "\x1BOMx", false, chars("x")},
          {"Alt+letter", "\x1Bxy", false, chars("y")},
          {"Alt+[ cut short", "\x1B[", true, {}},
          {"Alt+Backspace", "\x1B\x7Fy", false, chars("y")},
          {"Alt with a character", "\x1B\xC3\xA9y", false, chars("y")},
          {"Alt with a kanji", "\x1B\xE8\xA1\xA8y", false, chars("y")},
          {"Alt with a broken character", "\x1B\xE8y", false, chars("y")},
          {"Alt with a character cut short", "\x1B\xE8\xA1", true, {}},
      });
}

// The byte that breaks a sequence is not lost: the unfinished sequence is dropped without a beep
// and the byte is then handled as new input. After ESC [ 1 the byte E8 thus starts a character,
// which is completed by A1 A8 and arrives as 95 5C. An ESC that breaks a sequence can itself be a
// lone ESC, so it still needs expiry.
TEST_F(KeyDecoderTest, WhatCannotBelongToASequenceEndsIt) {
  expect_keys(
      utf8_,
      {
          {"RETURN", "\x1B[1;\r", false, {kReturn}},
          {"a control key right after the bracket",
           "\x1B[\x03",
           false,
           {kBreak}},
          {"TAB in an application key", "\x1BO\t", false, {kTab}},
          {"a control key after the Linux console's bracket",
           "\x1B[[\rx",
           false,
           {kReturn, b('x')}},
          {"ESC begins anew", "\x1B[1\x1B[D", false, {kLeft}},
          {"ESC begins anew, alone in the end",
           "\x1B[1;5\x1B",
           true,
           {kEscape}},
          {"Backspace", "\x1B[1;5\x7F", false, {kBackspace}},
          {"a character", "\x1B[1\xE8\xA1\xA8", false, {b(0x95), b(0x5C)}},
          {"a sequence cut short", "\x1B[1;5", true, {}},
          {"an application key cut short", "\x1BO", true, {}},
          {"still waiting", "\x1B[1;5", false, {}},
      });
}

// Past the cap a sequence can no longer name a key, but the decoder keeps looking for its end.
// Otherwise the remaining digits and the final D would land in the line as typed text. Control
// keys still get through, so endless garbage cannot hold back RETURN.
TEST_F(KeyDecoderTest, LongSequencesAreCapped) {
  // Sized to meet the limit exactly: ESC and [ are 2 bytes, the zeros 28, and 3~ another 2, which
  // makes 32. Leading zeros do not change the number, so this is still Delete. One more zero makes
  // 33 and the key is lost.
  const std::string zeros_to_fill = std::string(28, '0');
  expect_keys(utf8_,
              {
                  {"32 bytes are decoded",
                   "\x1B[" + zeros_to_fill + "3~",
                   false,
                   {kDeleteKey}},
                  {"33 bytes are swallowed", "\x1B[0" + zeros_to_fill + "3~x",
                   false, chars("x")},
                  {"garbage is swallowed to its final byte",
                   "\x1B[" + std::string(5000, '1') + ";" +
                       std::string(5000, '2') + "Dx",
                   false, chars("x")},
                  {"garbage still ends at a control key",
                   "\x1B[" + std::string(100, '1') + "\r",
                   false,
                   {kReturn}},
                  {"an application key past the cap",
                   "\x1BO" + std::string(40, '5') + "Dx", false, chars("x")},
              });
}

// Character literals here stand for their UTF-8 bytes: 表 goes in as E8 A1 A8 and comes out as 95
// 5C, whose second byte must not be taken for a typed backslash. A refused or broken character
// costs one beep however many bytes it had. The byte that broke it is then decoded afresh, so E8
// E3 81 82 gives a beep followed by あ.
TEST_F(KeyDecoderTest, TypedCharactersBecomeShiftJis) {
  expect_keys(
      utf8_,
      {
          {"kanji with a backslash as trail byte",
           "表",
           false,
           {b(0x95), b(0x5C)}},
          {"katakana with a backslash as trail byte",
           "ソ",
           false,
           {b(0x83), b(0x5C)}},
          {"hiragana", "あ", false, {b(0x82), b(0xA0)}},
          {"half-width katakana is one byte", "ｱ", false, {b(0xB1)}},
          {"among ASCII", "a表b", false, {b('a'), b(0x95), b(0x5C), b('b')}},
          {"a character Shift-JIS lacks beeps once",
           "€x",
           false,
           {kBeep, b('x')}},
          {"an emoji beeps once", "😀", false, {kBeep}},
          {"a C1 control is no character", "\xC2\x85", false, {kBeep}},
          {"a byte that starts nothing", "\x80", false, {kBeep}},
          {"a byte that is never UTF-8", "\xFF", false, {kBeep}},
          {"broken by ASCII", "\xE8\xA1x", false, {kBeep, b('x')}},
          {"broken by RETURN", "\xE8\r", false, {kBeep, kReturn}},
          {"broken by a sequence", "\xE8\x1B[D", false, {kBeep, kLeft}},
          {"broken by Backspace", "\xE8\x7F", false, {kBeep, kBackspace}},
          {"broken by another character",
           "\xE8\xE3\x81\x82",
           false,
           {kBeep, b(0x82), b(0xA0)}},
          {"cut short", "\xE8\xA1", true, {kBeep}},
          {"still waiting", "\xE8\xA1", false, {}},
      });
}

// When the terminal already sends Shift-JIS, valid characters pass unchanged, and 5C after 95
// belongs to the pair. 7F is not a valid second byte in Shift-JIS, so after 81 it beeps for the
// broken character and still acts as Backspace.
TEST_F(KeyDecoderTest, ShiftJisTerminal) {
  // The encoding is chosen by this name. The fixture's locale remains C.UTF-8 throughout the test.
  KeyEncoding sjis("SHIFT_JIS");
  expect_keys(
      sjis,
      {
          {"a pair passes as it is", "\x95\x5C", false, {b(0x95), b(0x5C)}},
          {"half-width katakana", "\xB1", false, {b(0xB1)}},
          {"a byte that is no character", "\xA0", false, {kBeep}},
          {"a lead byte broken by Backspace",
           "\x81\x7F",
           false,
           {kBeep, kBackspace}},
          {"a lead byte broken by a control key",
           "\x81\x1B[C",
           false,
           {kBeep, kRight}},
      });
}

// Expiry is final: bytes arriving later cannot join what was settled. ESC, a pause and then [D
// therefore give Escape and two ordinary characters, not Left. For a late A8 the cost is a second
// beep, since the first came when E8 A1 expired and A8 cannot start a character.
TEST_F(KeyDecoderTest, AfterExpiryBytesAreNew) {
  struct Split {
    const char* name;
    std::string before;
    std::string after;
    std::vector<EditorKey> keys;
  };
  // The expected keys cover both halves of a row, because nothing is taken until the second half
  // has been fed.
  const std::vector<Split> cases = {
      {"ESC alone, then what looked like its sequence",
       "\x1B",
       "[D",
       {kEscape, b('['), b('D')}},
      {"a sequence cut short, then a key", "\x1B[1;", "5D", {b('5'), b('D')}},
      {"a character cut short, then its last byte",
       "\xE8\xA1",
       "\xA8x",
       {kBeep, kBeep, b('x')}},
      {"nothing pending: expiry does nothing", "a", "b", chars("ab")},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(utf8_);
    for (char ch : c.before) decoder.feed(static_cast<unsigned char>(ch));
    decoder.expire();
    // Keys may still be waiting to be taken here, such as the Escape of the first row. pending()
    // concerns only unfinished input, so it must be false regardless.
    EXPECT_FALSE(decoder.pending());
    for (char ch : c.after) decoder.feed(static_cast<unsigned char>(ch));
    EXPECT_EQ(drain(decoder), c.keys);
  }
}

// pending() is true exactly while more bytes could still change the outcome. ESC ESC has one
// finished key but stays pending for the second ESC. Garbage past the cap also counts, because its
// final byte has yet to come.
TEST_F(KeyDecoderTest, PendingWhileSomethingIsBegun) {
  struct Pending {
    const char* name;
    std::string bytes;
    bool pending;
  };
  const std::vector<Pending> cases = {
      {"nothing", "", false},
      {"a key", "a", false},
      {"ESC", "\x1B", true},
      {"ESC ESC", "\x1B\x1B", true},
      {"a sequence begun", "\x1B[1;5", true},
      {"an application key begun", "\x1BO", true},
      {"the Linux console's bracket", "\x1B[[", true},
      {"a sequence complete", "\x1B[1;5D", false},
      {"a sequence swallowed", "\x1B[Z", false},
      {"garbage past the cap", "\x1B[" + std::string(100, '1'), true},
      {"a character begun", "\xE8\xA1", true},
      {"a character complete", "表", false},
      {"a character refused", "€", false},
      {"Alt with a character begun", "\x1B\xE8", true},
  };
  for (const Pending& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(utf8_);
    for (char ch : c.bytes) decoder.feed(static_cast<unsigned char>(ch));
    // Nothing has been drained at this point, so the row with a plain "a" also shows that a
    // finished but untaken key does not count as pending.
    EXPECT_EQ(decoder.pending(), c.pending);
  }
}

// One typed character can queue several keys: the three UTF-8 bytes of 表 become two. has_key()
// must stay true between them, and take() on an empty queue returns nullopt, which is what ends
// the loop in drain.
TEST_F(KeyDecoderTest, HasKeyUntilAllAreTaken) {
  KeyDecoder decoder(utf8_);
  EXPECT_FALSE(decoder.has_key());
  // Looping over a std::string leaves out the terminating NUL. Looping over the literal itself
  // would feed that NUL as an extra key.
  for (char ch : std::string("表"))
    decoder.feed(static_cast<unsigned char>(ch));
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take(), b(0x95));
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take(), b(0x5C));
  EXPECT_FALSE(decoder.has_key());
  EXPECT_EQ(decoder.take(), std::nullopt);
}

// An encoding whose characters are given by a table, which notes what it
// was asked to convert.
class TableCharacters : public TypedCharacters {
 public:
  // Length of a character by its first byte. A byte not listed counts as a character of one byte.
  std::map<unsigned char, int> lengths;
  // Keyed by the complete bytes of a character. A missing entry and an empty result are different
  // answers, and the test uses both.
  std::map<std::string, std::string> conversions;
  std::set<unsigned char> refused;
  // Filled in call order and not cleared by the class itself, so a user that shares the object
  // between cases has to empty it.
  std::vector<std::string> asked;

  int length(unsigned char first) override {
    const auto found = lengths.find(first);
    return found == lengths.end() ? 1 : found->second;
  }
  // Accepts whatever is not listed in refused, including control bytes and ESC. That is how the
  // test can show that the decoder itself breaks a character at a control key without relying on
  // the encoding.
  bool continues(unsigned char byte) override {
    return refused.count(byte) == 0;
  }
  std::optional<std::string> to_text(std::string_view character) override {
    // Recorded before the lookup so that failed conversions are noted too. The bytes are copied
    // because a string_view does not own them.
    asked.emplace_back(character);
    // The map compares std::string keys only, so the view has to be turned into a string for the
    // search.
    const auto found = conversions.find(std::string(character));
    if (found == conversions.end()) return std::nullopt;
    return found->second;
  }
};

// Checks the keys and also which bytes reached to_text. Only complete characters are converted:
// for 91 80 and a space, 91 announces three bytes, the refused space ends the character early, and
// the result is a beep and the space with nothing asked. Plain ASCII between characters is not
// handed to to_text either, as the x after 92 shows.
TEST_F(KeyDecoderTest, TheEncodingDecidesWhatACharacterIs) {
  struct Conversion {
    const char* name;
    std::string bytes;
    bool expire;
    std::vector<std::string> asked;
    std::vector<EditorKey> keys;
  };
  TableCharacters table;
  // 0x92 has length 0 on purpose. The decoder must treat it as one byte, or it would make no
  // progress or swallow the x after it.
  table.lengths = {{0x90, 2}, {0x91, 3}, {0x92, 0}};
  table.conversions = {{"\x90\x41", "\x88\x9F"},
                       {"\x91\x41\x80", "\xB2"},
                       {"\xA5", "\x5C"},
                       {"\x90\x42", ""}};
  // Space is chosen because it is a printable byte: it breaks a character only through the
  // encoding's answer, unlike RETURN or ESC.
  table.refused = {' '};
  const std::vector<Conversion> cases = {
      {"the bytes are handed over whole",
       "\x90\x41",
       false,
       {"\x90\x41"},
       {b(0x88), b(0x9F)}},
      {"a trail byte in the ASCII range",
       "\x91\x41\x80",
       false,
       {"\x91\x41\x80"},
       {b(0xB2)}},
      {"a one-byte character at once", "\xA5", false, {"\xA5"}, {b(0x5C)}},
      {"a length below one is one byte",
       "\x92x",
       false,
       {"\x92"},
       {kBeep, b('x')}},
      {"nothing converted beeps", "\x90\x43", false, {"\x90\x43"}, {kBeep}},
      {"an empty conversion beeps", "\x90\x42", false, {"\x90\x42"}, {kBeep}},
      {"a byte the encoding refuses breaks it",
       "\x91\x80 ",
       false,
       {},
       {kBeep, b(' ')}},
      {"a control key breaks it whatever the encoding says",
       "\x91\x80\r",
       false,
       {},
       {kBeep, kReturn}},
      {"ESC breaks it whatever the encoding says",
       "\x90\x1B[D",
       false,
       {},
       {kBeep, kLeft}},
      {"cut short is never converted", "\x91\x80", true, {}, {kBeep}},
      {"Alt with a character is never converted",
       "\x1B\x90\x41",
       false,
       {},
       {}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is shared by the rows, so the record of the previous row has to go before
    // decoding.
    table.asked.clear();
    // Decoded one way only. A second pass over the same bytes would add its conversions to asked
    // and double the list compared below.
    EXPECT_EQ(decode_at_once(table, c.bytes, c.expire), c.keys);
    EXPECT_EQ(table.asked, c.asked);
  }
}

// split_keys keeps the raw bytes, so joining the pieces of a row gives back the read. Where the
// decoder drops a broken sequence, here it remains as a piece of its own: ESC [ 2 03 ~ splits into
// ESC [ 2, then 03, then ~. The insert flag marks the 0x12 byte and the Insert sequences with or
// without a modifier. Being a plain TEST, it runs without the fixture's UTF-8 locale.
TEST(SplitKeysTest, OneReadBecomesTheKeysTyped) {
  struct SplitCase {
    const char* name;
    const char* codeset;
    std::string bytes;
    std::vector<TypedKey> keys;
  };
  const TypedKey insert_key{"\x1b[2~", true};
  // Some byte strings are written as two adjacent literals because a hex escape takes in as many
  // hex digits as follow. "\x03b" would be read as a single escape, since b is a hex digit. Rows
  // that give only the bytes expect insert to keep its default.
  const std::vector<SplitCase> cases = {
      {"letters and control bytes",
       "UTF-8",
       "a\x03"
       "b\x13",
       {{"a"}, {"\x03"}, {"b"}, {"\x13"}}},
      {"UTF-8 characters whole", "UTF-8", "あa", {{"あ"}, {"a"}}},
      {"a broken UTF-8 character ends before the byte that cannot follow",
       "UTF-8",
       "\xe3\x81x",
       {{"\xe3\x81"}, {"x"}}},
      {"Shift-JIS characters whole, second bytes in the ASCII range",
       "SHIFT_JIS",
       "\x95\x5c\x83\x5c"
       "a",
       {{"\x95\x5c"}, {"\x83\x5c"}, {"a"}}},
      {"sequences whole",
       "UTF-8",
       "\x1b[A\x1bOH\x1b[2~",
       {{"\x1b[A"}, {"\x1bOH"}, insert_key}},
      {"Insert in every form",
       "UTF-8",
       "\x12\x1b[2;5~\x1b[2$",
       {{"\x12", true}, {"\x1b[2;5~", true}, {"\x1b[2$", true}}},
      {"Delete is not Insert", "UTF-8", "\x1b[3~", {{"\x1b[3~"}}},
      {"a control byte cuts a sequence short",
       "UTF-8",
       "\x1b[2\x03~",
       {{"\x1b[2"}, {"\x03"}, {"~"}}},
      {"ESC begins a new sequence",
       "UTF-8",
       "\x1b\x1b[B",
       {{"\x1b"}, {"\x1b[B"}}},
      {"a sequence cut short by the end of the read",
       "UTF-8",
       "x\x1b[2",
       {{"x"}, {"\x1b[2"}}},
      {"Alt and a letter", "UTF-8", "\x1bx", {{"\x1bx"}}},
      {"nothing", "UTF-8", "", {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyEncoding characters(c.codeset);
    const std::vector<TypedKey> keys = split_keys(c.bytes, characters);
    // Fatal, because the loop below indexes both vectors with the same i and would run past the
    // shorter one. It ends the whole test, so later rows are not checked after a wrong count.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The streamed index tells which piece of the row differs, as the trace gives only the row's
      // name.
      EXPECT_EQ(keys[i].bytes, c.keys[i].bytes) << i;
      EXPECT_EQ(keys[i].insert, c.keys[i].insert) << i;
    }
  }
}

}  // namespace
}  // namespace kolmaker::platform
