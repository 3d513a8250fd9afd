// A failure ends the run: it is raised where it happens as a RunTimeError with
// its number and reported once, at the top, with the place that asked for it.
#pragma once

#include <cstdint>
#include <exception>

namespace kolmaker {

// The place in the conversion that is running, shown in a failure report as
// two groups of four hexadecimal digits: the phase, then its statement.
struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(CallSite, CallSite) = default;
};

void set_call_site(CallSite site);
CallSite current_call_site();

// Codes 1 to 255 are numbered failures. These two ends carry no number.
inline constexpr std::uint16_t kBreakCode = 0x8001;
inline constexpr std::uint16_t kMemoryCode = 0x8002;

class RunTimeError : public std::exception {
 public:
  // Takes the call site of the statement that is running.
  explicit RunTimeError(std::uint16_t code);
  RunTimeError(std::uint16_t code, CallSite site) : code_(code), site_(site) {}

  std::uint16_t code() const { return code_; }
  CallSite site() const { return site_; }
  const char* what() const noexcept override;

 private:
  std::uint16_t code_;
  CallSite site_;
};

// How the device behind a handle stores what it is given.
enum class DeviceKind { disk, character };

// Raises the failure for a device error that the system reported (an errno
// value) while a file or device was used.
[[noreturn]] void translate_device_error(DeviceKind kind, int os_error);

// Raises the failure for an input file that the system would not open: a
// missing file 53, a missing directory 76, access denied 75.
[[noreturn]] void translate_open_error(int os_error);

// Raises the failure for a read of an input file that the system reported
// as failed.
[[noreturn]] void translate_read_error(DeviceKind kind, int os_error);

// The exit status that tells a caller how the run ended: 0 for a normal end,
// the failure number after a numbered failure, 7 after the start-up memory
// failure and 130 after a break.
int exit_status_for(std::uint16_t end_code);

}  // namespace kolmaker
