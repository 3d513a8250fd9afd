#include "services/failure.h"

#include <cerrno>
#include <optional>

namespace kolmaker {
namespace {

using platform::DeviceKind;
using platform::Operation;

// The failure for a fault of the device itself, whatever was asked of it;
// nothing when the error is none of those.
std::optional<Failure> hardware_failure(DeviceKind device, int error) {
  if (error == ENXIO || error == ENODEV) return Failure::not_ready;
  if (device == DeviceKind::disk) {
    if (error == ENOMEDIUM) return Failure::disk_not_ready;
    if (error == EMEDIUMTYPE) return Failure::disk_fault;
  } else if (error == ETIMEDOUT) {
    return Failure::device_timeout;
  }
  if (error == EIO) return Failure::device_io_error;
  return std::nullopt;
}

// A write or a close that the device refused.
Failure device_failure(DeviceKind device, int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // A full disk is reported, never lost without a word.
      return Failure::disk_full;
    case EROFS:
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return Failure::write_protected;
    case EIO:
      // An I/O error while writing is a write fault.
      return Failure::device_fault;
    default:
      break;
  }
  return hardware_failure(device, error).value_or(Failure::device_io_error);
}

// An input file that the system would not open.
Failure open_failure(int error) {
  switch (error) {
    case ENOENT:
      return Failure::file_not_found;
    case ENOTDIR:
      return Failure::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
      return Failure::bad_path;
    case ENAMETOOLONG:
      return Failure::bad_file_name;
    default:
      break;
  }
  // Too many open files, a loop of links and the like.
  return hardware_failure(DeviceKind::disk, error)
      .value_or(Failure::file_not_found);
}

// A file the document was to go to that could not be made or put in its
// place: a folder missing, one that may not be written, or a name taken
// by a folder.
Failure create_failure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Failure::path_not_found;
    case EISDIR:
      return Failure::bad_path;
    case ENAMETOOLONG:
      return Failure::bad_file_name;
    default:
      break;
  }
  return device_failure(DeviceKind::disk, error);
}

// A read of an input file that the system reported as failed.
Failure read_failure(DeviceKind device, int error) {
  // Hardware first, as for any device error; what is left is the file's.
  return hardware_failure(device, error)
      .value_or(device == DeviceKind::disk ? Failure::bad_path
                                           : Failure::device_io_error);
}

Failure failure_for(const platform::Status& status) {
  const int error = status.error();
  switch (status.operation()) {
    case Operation::open:
      return open_failure(error);
    case Operation::open_device:
      // A port that is not there is no file that is missing.
      if (error == ENOENT || error == ENXIO || error == ENODEV) {
        return Failure::not_ready;
      }
      return open_failure(error);
    case Operation::list:
      if (error == ENOENT || error == ENOTDIR) return Failure::path_not_found;
      return open_failure(error);
    case Operation::read:
      return read_failure(status.device(), error);
    case Operation::watch_keys:
      // What a thread needs, its stack above all, could not be had.
      return Failure::no_memory;
    case Operation::create:
      return create_failure(error);
    case Operation::write:
    case Operation::close:
      break;
  }
  return device_failure(status.device(), error);
}

// What the operation was done to: only the table is opened, listed and
// read, and only the document written.
Subject subject_of(Operation operation) {
  switch (operation) {
    case Operation::open:
    case Operation::open_device:
    case Operation::list:
    case Operation::read:
      return Subject::input;
    case Operation::write:
    case Operation::close:
    case Operation::create:
      return Subject::output;
    case Operation::watch_keys:
      break;
  }
  return Subject::run;
}

}  // namespace

const char* RunTimeError::what() const noexcept {
  return "kolmaker run-time failure";
}

void raise_if_failed(const platform::Status& status) {
  if (status.ok()) return;
  throw RunTimeError(failure_for(status), subject_of(status.operation()),
                     status.operation() == Operation::read);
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
