#include "services/failure.h"

#include <cerrno>

namespace kolmaker {
namespace {
CallSite running_site;
}  // namespace

void set_call_site(CallSite site) { running_site = site; }
CallSite current_call_site() { return running_site; }

RunTimeError::RunTimeError(std::uint16_t code)
    : code_(code), site_(running_site) {}

const char* RunTimeError::what() const noexcept {
  return "kolmaker run-time failure";
}

void translate_device_error(DeviceKind kind, int os_error) {
  switch (os_error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // A full disk is reported, never lost without a word.
      throw RunTimeError(61);
    case EROFS:
    case EACCES:
    case EPERM:
    case ETXTBSY:
      throw RunTimeError(70);
    case ENXIO:
    case ENODEV:
      throw RunTimeError(68);
    case EIO:
      throw RunTimeError(25);
    default:
      break;
  }
  if (kind == DeviceKind::disk) {
    if (os_error == ENOMEDIUM) throw RunTimeError(71);
    if (os_error == EMEDIUMTYPE) throw RunTimeError(72);
  } else if (os_error == ETIMEDOUT) {
    throw RunTimeError(24);
  }
  throw RunTimeError(57);
}

int exit_status_for(std::uint16_t end_code) {
  if (end_code == kBreakCode) return 130;
  if (end_code == kMemoryCode) return 7;
  if (end_code <= 255) return end_code;
  return 255;
}

}  // namespace kolmaker
