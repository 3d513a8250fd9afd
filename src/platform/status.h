// What the system said when it was asked for something. The platform only
// reports it; which failure of the program it is, the services decide.
#pragma once

namespace kolmaker::platform {

// How the device behind a handle stores what it is given.
enum class DeviceKind { disk, character };

// What the system was asked to do.
enum class Operation {
  open,         // open a file or directory for reading
  open_device,  // open a device of the system, such as a serial port
  list,         // list the entries of a directory
  watch_keys,   // start and keep the thread that watches the keyboard
  read,
  write,
  close,
  // make the file a document is written to, or put it in its place
  create,
};

class [[nodiscard]] Status {
 public:
  // The system did what was asked.
  static Status done() { return Status(); }
  // The system refused with that errno value.
  static Status failed(Operation operation, DeviceKind device, int error) {
    return Status(operation, device, error);
  }

  bool ok() const { return error_ == 0; }
  Operation operation() const { return operation_; }
  DeviceKind device() const { return device_; }
  // The errno value; 0 when the system did what was asked.
  int error() const { return error_; }

 private:
  Status() = default;
  Status(Operation operation, DeviceKind device, int error)
      : operation_(operation), device_(device), error_(error) {}

  Operation operation_ = Operation::open;
  DeviceKind device_ = DeviceKind::disk;
  int error_ = 0;
};

}  // namespace kolmaker::platform
