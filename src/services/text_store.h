// Every text alive at one time in a run shares the run's one bounded pool of
// room, and so do the records of open channels; running out of it (no_room)
// is what bounds the size of a table. The bytes live in ordinary strings:
// only room is counted.
#pragma once

#include <cstddef>

#include "services/failure.h"

namespace kolmaker {

class TextStore {
 public:
  static constexpr int kCapacity = 49994;

  // A text of n bytes takes n + 2 bytes of room, one more when n is odd; an
  // empty text takes none.
  static constexpr int room_for_text(std::size_t length) {
    if (length == 0) return 0;
    return static_cast<int>(length + 2 + (length & 1));
  }

  // Raises the failure (no_room unless told otherwise) when the room is not
  // free.
  // Free room is always counted as one block, so only the total of what is
  // held matters.
  void take(int room, Failure failure_when_full = Failure::no_room) {
    if (room > free_room()) fail(failure_when_full);
    used_ += room;
  }
  void give_back(int room) noexcept { used_ -= room; }

  int used() const { return used_; }
  int free_room() const { return kCapacity - used_; }

 private:
  [[noreturn]] static void fail(Failure failure);

  int used_ = 0;
};

// Room held in the store by something other than a text, such as the record
// of an open channel, for as long as it lives.
class StoreRoom {
 public:
  // Raises the failure when there is no room.
  StoreRoom(TextStore& store, int room, Failure failure_when_full)
      : store_(store), room_(room) {
    store_.take(room, failure_when_full);
  }
  StoreRoom(const StoreRoom&) = delete;
  StoreRoom& operator=(const StoreRoom&) = delete;
  ~StoreRoom() { store_.give_back(room_); }

  int room() const { return room_; }
  TextStore& store() const { return store_; }

 private:
  TextStore& store_;
  int room_;
};

}  // namespace kolmaker
