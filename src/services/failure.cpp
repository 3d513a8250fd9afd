#include "services/failure.h"

#include <cerrno>

namespace kolmaker {
namespace {

CallSite running_site;

// Raises the failure for a fault of the device itself, whatever was asked of
// it; returns when the error is none of those.
void raise_hardware_failure(DeviceKind kind, int os_error) {
  if (os_error == ENXIO || os_error == ENODEV) throw RunTimeError(68);
  if (kind == DeviceKind::disk) {
    if (os_error == ENOMEDIUM) throw RunTimeError(71);
    if (os_error == EMEDIUMTYPE) throw RunTimeError(72);
  } else if (os_error == ETIMEDOUT) {
    throw RunTimeError(24);
  }
  if (os_error == EIO) throw RunTimeError(57);
}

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
    case EIO:
      // An I/O error while writing is a write fault.
      throw RunTimeError(25);
    default:
      break;
  }
  raise_hardware_failure(kind, os_error);
  throw RunTimeError(57);
}

void translate_open_error(int os_error) {
  switch (os_error) {
    case ENOENT:
      throw RunTimeError(53);
    case ENOTDIR:
      throw RunTimeError(76);
    case EACCES:
    case EPERM:
    case EISDIR:
      throw RunTimeError(75);
    case ENAMETOOLONG:
      throw RunTimeError(64);
    default:
      break;
  }
  raise_hardware_failure(DeviceKind::disk, os_error);
  // Too many open files, a loop of links and the like.
  throw RunTimeError(53);
}

void translate_read_error(DeviceKind kind, int os_error) {
  // Hardware first, as for any device error; what is left is the file's.
  raise_hardware_failure(kind, os_error);
  throw RunTimeError(kind == DeviceKind::disk ? 75 : 57);
}

int exit_status_for(std::uint16_t end_code) {
  if (end_code == kBreakCode) return 130;
  if (end_code == kMemoryCode) return 7;
  if (end_code <= 255) return end_code;
  return 255;
}

}  // namespace kolmaker
