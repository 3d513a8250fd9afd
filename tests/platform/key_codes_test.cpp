#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kolmaker::platform {
namespace {

// The codes are the control bytes that a table piped in, or a key typed,
// delivers; each is pinned here to its byte once, and every other part
// names it.
TEST(KeyCodesTest, EachCodeIsItsControlByte) {
  struct Case {
    EditCode code;
    unsigned char byte;
  };
  const std::vector<Case> cases = {
      {EditCode::word_back, 0x02},
      {EditCode::user_break, 0x03},
      {EditCode::delete_to_end, 0x05},
      {EditCode::word_on, 0x06},
      {EditCode::beep, 0x07},
      {EditCode::backspace, 0x08},
      {EditCode::tab, 0x09},
      {EditCode::line_feed, 0x0A},
      {EditCode::home, 0x0B},
      {EditCode::form_feed, 0x0C},
      {EditCode::accept, 0x0D},
      {EditCode::end_of_line, 0x0E},
      {EditCode::insert, 0x12},
      {EditCode::key_line, 0x14},
      {EditCode::delete_line, 0x15},
      {EditCode::escape, 0x1B},
      {EditCode::right, 0x1C},
      {EditCode::left, 0x1D},
      {EditCode::up, 0x1E},
      {EditCode::down, 0x1F},
      {EditCode::delete_character, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(byte_of(c.code), c.byte);
    EXPECT_EQ(EditorKey::typed(c.code), EditorKey::of_byte(c.byte));
    EXPECT_EQ(EditorKey::of_code(c.code).code(), c.code);
  }
}

TEST(KeyCodesTest, TheControlBytesThatAreCharacters) {
  const std::vector<unsigned char> characters = {
      0x00, 0x01, 0x04, 0x0F, 0x10, 0x11, 0x13, 0x16, 0x17, 0x18, 0x19, 0x1A};
  for (unsigned char byte = 0; byte < 0x20; ++byte) {
    SCOPED_TRACE(static_cast<int>(byte));
    const bool character = std::find(characters.begin(), characters.end(),
                                     byte) != characters.end();
    EXPECT_EQ(is_edit_code_byte(byte), !character);
  }
  // The DEL key's code is no byte: the byte is a character of the line.
  EXPECT_FALSE(is_edit_code_byte(0x7F));
  // Nor is the code of a line to be drawn again, which no key sends.
  EXPECT_FALSE(is_edit_code_byte(byte_of(EditCode::redraw)));
}

}  // namespace
}  // namespace kolmaker::platform
