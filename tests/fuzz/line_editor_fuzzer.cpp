// Fuzzes the line editor and the console mode of the reading loop: the
// bytes arrive as redirected standard input, as a pipe or a file would hand
// them over, with the document going to a file and, a second time, shown on
// the display.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fake_platform.h"
#include "support/whole_run.h"

namespace kolmaker::fuzzing {
namespace {

using testing::run_whole;

void type_in(std::string_view input, bool output_shown) {
  testing::FakePlatform platform;
  platform.streams_fake.input = std::string(input);
  platform.streams_fake.output_console = output_shown;
  run_whole({});
}

}  // namespace
}  // namespace kolmaker::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  kolmaker::fuzzing::type_in(input, false);
  kolmaker::fuzzing::type_in(input, true);
  return 0;
}
