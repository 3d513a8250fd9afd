#include "services/failure.h"

#include <cerrno>

namespace kolmaker {
namespace {

using platform::DeviceKind;
using platform::Operation;

// Raises the failure for a fault of the device itself, whatever was asked of
// it; returns when the error is none of those.
void raise_hardware_failure(DeviceKind device, int error) {
  if (error == ENXIO || error == ENODEV) throw RunTimeError(Failure::not_ready);
  if (device == DeviceKind::disk) {
    if (error == ENOMEDIUM) throw RunTimeError(Failure::disk_not_ready);
    if (error == EMEDIUMTYPE) throw RunTimeError(Failure::disk_fault);
  } else if (error == ETIMEDOUT) {
    throw RunTimeError(Failure::device_timeout);
  }
  if (error == EIO) throw RunTimeError(Failure::device_io_error);
}

// A write or a close that the device refused.
[[noreturn]] void raise_device_failure(DeviceKind device, int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // A full disk is reported, never lost without a word.
      throw RunTimeError(Failure::disk_full);
    case EROFS:
    case EACCES:
    case EPERM:
    case ETXTBSY:
      throw RunTimeError(Failure::write_protected);
    case EIO:
      // An I/O error while writing is a write fault.
      throw RunTimeError(Failure::device_fault);
    default:
      break;
  }
  raise_hardware_failure(device, error);
  throw RunTimeError(Failure::device_io_error);
}

// An input file that the system would not open.
[[noreturn]] void raise_open_failure(int error) {
  switch (error) {
    case ENOENT:
      throw RunTimeError(Failure::file_not_found);
    case ENOTDIR:
      throw RunTimeError(Failure::path_not_found);
    case EACCES:
    case EPERM:
    case EISDIR:
      throw RunTimeError(Failure::bad_path);
    case ENAMETOOLONG:
      throw RunTimeError(Failure::bad_file_name);
    default:
      break;
  }
  raise_hardware_failure(DeviceKind::disk, error);
  // Too many open files, a loop of links and the like.
  throw RunTimeError(Failure::file_not_found);
}

// A read of an input file that the system reported as failed.
[[noreturn]] void raise_read_failure(DeviceKind device, int error) {
  // Hardware first, as for any device error; what is left is the file's.
  raise_hardware_failure(device, error);
  throw RunTimeError(device == DeviceKind::disk ? Failure::bad_path
                                                : Failure::device_io_error);
}

}  // namespace

const char* RunTimeError::what() const noexcept {
  return "kolmaker run-time failure";
}

void raise_if_failed(const platform::Status& status) {
  if (status.ok()) return;
  const int error = status.error();
  switch (status.operation()) {
    case Operation::open:
      raise_open_failure(error);
    case Operation::open_device:
      // A port that is not there is no file that is missing.
      if (error == ENOENT || error == ENXIO || error == ENODEV) {
        throw RunTimeError(Failure::not_ready);
      }
      raise_open_failure(error);
    case Operation::list:
      if (error == ENOENT || error == ENOTDIR) {
        throw RunTimeError(Failure::path_not_found);
      }
      raise_open_failure(error);
    case Operation::read:
      raise_read_failure(status.device(), error);
    case Operation::watch_keys:
      // What a thread needs, its stack above all, could not be had.
      throw RunTimeError(Failure::no_memory);
    case Operation::write:
    case Operation::close:
      raise_device_failure(status.device(), error);
  }
  raise_device_failure(status.device(), error);
}

int exit_status_for(Failure failure) {
  // As a shell shows a run that the interrupt signal ended.
  constexpr int kBreakStatus = 130;
  if (failure == Failure::user_break) return kBreakStatus;
  // The start-up memory failure ends as the numbered one would.
  if (failure == Failure::memory_short) {
    return static_cast<int>(Failure::no_memory);
  }
  const auto number = static_cast<int>(failure);
  return number <= 255 ? number : 255;
}

}  // namespace kolmaker
