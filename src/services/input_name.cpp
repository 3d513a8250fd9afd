#include "services/input_name.h"

#include <linux/limits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "services/channels.h"
#include "services/failure.h"
#include "services/text.h"

namespace kolmaker {
namespace {

// The longest path the system opens.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_refused(unsigned char b) {
  return b < 0x20 || std::strchr("\"+,:;<=>[]|*?", b) != nullptr;
}

using Component = ExaminedName::Component;

std::vector<Component> components_of(const std::string& directory) {
  std::vector<Component> out;
  std::size_t at = 0;
  while (at < directory.size()) {
    std::size_t end = directory.find('/', at);
    if (end == std::string::npos) end = directory.size();
    if (end > at) out.push_back({directory.substr(at, end - at), false, {}});
    at = end + 1;
  }
  return out;
}

void add_component(std::vector<Component>& path, std::string&& name,
                   std::string&& as_typed) {
  if (name.empty() || name == ".") return;
  if (name == "..") {
    if (path.empty()) throw RunTimeError(Failure::bad_file_name);
    path.pop_back();
    return;
  }
  if (name.front() == '.') throw RunTimeError(Failure::bad_file_name);
  path.push_back({std::move(name), true, std::move(as_typed)});
}

std::string joined(const std::vector<Component>& path, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += '/';
    out += path[i].name;
  }
  return out.empty() ? "/" : out;
}

// The path of an entry of the folder that the first `count` components name.
std::string entry_path(const std::vector<Component>& path, std::size_t count,
                       const std::string& entry) {
  std::string folder = joined(path, count);
  if (folder.back() != '/') folder += '/';
  return folder + entry;
}

// The entry that the component names: the entry of exactly those bytes,
// else the first in byte order that differs only in ASCII letter case.
std::optional<std::string> entry_for(const std::vector<std::string>& names,
                                     const std::string& wanted,
                                     const CharacterSet& set) {
  std::optional<std::string> found;
  for (const std::string& name : names) {
    if (name == wanted) return name;
    if ((!found || name < *found) && single_byte_capitals(name, set) == wanted)
      found = name;
  }
  return found;
}

// The entries of a directory; nothing when it may not be listed, and a
// failure for any other refusal, a listing that breaks off included.
std::optional<std::vector<std::string>> entries_of(platform::Files& files,
                                                   const std::string& folder) {
  std::vector<std::string> names;
  const platform::Status listed = files.names_in(folder, names);
  if (!listed.ok() && listed.operation() == platform::Operation::list &&
      (listed.error() == EACCES || listed.error() == EPERM)) {
    return std::nullopt;
  }
  raise_if_failed(listed);
  return names;
}

// The entry that component i names in a directory that may be searched but
// not listed, asked for by each spelling that could be its name: in
// capitals, as typed, in small letters, then the short forms of these, each
// spelling once. The spelling in capitals, asked for before the directory
// was listed, is not there. When the directory holds none of them, the name
// in capitals goes on, and what is missing is refused as it always was.
std::string searched_entry(platform::Files& files,
                           const std::vector<Component>& path, std::size_t i,
                           const CharacterSet& set) {
  const std::string& capitals = path[i].name;
  const std::string& as_typed =
      path[i].as_typed.empty() ? capitals : path[i].as_typed;
  const std::string small = single_byte_small_letters(as_typed, set);
  std::vector<std::string> spellings;
  const auto add = [&spellings](const std::optional<std::string>& spelling) {
    if (spelling && std::find(spellings.begin(), spellings.end(), *spelling) ==
                        spellings.end()) {
      spellings.push_back(*spelling);
    }
  };
  for (const std::string* spelling : {&capitals, &as_typed, &small}) {
    add(*spelling);
  }
  for (const std::string* spelling : {&capitals, &as_typed, &small}) {
    add(short_form(*spelling, set));
  }
  // The first spelling, in capitals, was asked for already.
  for (std::size_t k = 1; k < spellings.size(); ++k) {
    if (files.look_up(entry_path(path, i, spellings[k])).ok()) {
      return spellings[k];
    }
  }
  return capitals;
}

// The system's own devices, which a last component names in any directory.
enum class SystemDevice { none, null, console };

SystemDevice system_device(const Component& last) {
  if (!last.typed) return SystemDevice::none;
  const std::string stem = last.name.substr(0, last.name.find('.'));
  if (stem == "NUL") return SystemDevice::null;
  if (stem == "CON") return SystemDevice::console;
  return SystemDevice::none;
}

// The devices of the channels, named by four letters and a colon.
std::optional<InputName> named_device(std::string_view name) {
  const std::optional<std::string> device = device_of(name);
  if (!device) return std::nullopt;
  const int length = static_cast<int>(name.size());
  if (*device == "KYBD")
    return InputName{InputName::Kind::keyboard, "", length};
  if (*device == "COM1") {
    return InputName{InputName::Kind::serial, "/dev/ttyS0", length};
  }
  if (*device == "COM2") {
    return InputName{InputName::Kind::serial, "/dev/ttyS1", length};
  }
  if (*device == "PIPE") throw RunTimeError(Failure::not_ready);
  // These only take output.
  for (const char* output : {"SCRN", "CONS", "LPT1", "LPT2", "LPT3"}) {
    if (*device == output) throw RunTimeError(Failure::bad_file_mode);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> short_form(std::string_view component,
                                      const CharacterSet& set) {
  std::string out;
  std::size_t name_bytes = 0;
  std::size_t extension_bytes = 0;
  bool dotted = false;
  bool extension_full = false;
  for (std::size_t i = 0; i < component.size();) {
    const std::size_t n = set.whole_length_at(component, i);
    const std::string_view c = component.substr(i, n);
    i += n;
    if (c == ".") {
      if (dotted) return std::nullopt;
      dotted = true;
      out += '.';
      continue;
    }
    if (!dotted) {
      if (name_bytes + n <= 8) {
        out += c;
        name_bytes += n;
        continue;
      }
      // The ninth byte starts the extension.
      dotted = true;
      out += '.';
    }
    if (!extension_full && extension_bytes + n <= 3) {
      out += c;
      extension_bytes += n;
    } else {
      extension_full = true;
    }
  }
  // A dot with nothing after it names the file without an extension.
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

ExaminedName examine_input_name(platform::Files& files, std::string_view name,
                                const CharacterSet& set,
                                std::string_view as_typed) {
  ExaminedName examined;
  examined.set = &set;
  if ((examined.device = named_device(name))) return examined;

  // There are no drives: no current directory can be had for one.
  if (name.size() >= 2 && name[1] == ':')
    throw RunTimeError(Failure::not_ready);

  // The spelling as typed goes along with the name, byte for byte.
  const std::string_view spelling =
      as_typed.size() == name.size() ? as_typed : name;
  std::vector<Component>& path = examined.components;
  if (name.empty() || !is_separator(name.front())) {
    const std::optional<std::string> directory = files.current_directory();
    if (!directory) throw RunTimeError(Failure::not_ready);
    path = components_of(*directory);
  }
  std::string component;
  std::string typed_component;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = set.whole_length_at(name, i);
    const auto b = static_cast<unsigned char>(name[i]);
    if (n > 1) {
      component.append(name.substr(i, n));
      typed_component.append(spelling.substr(i, n));
    } else if (is_separator(name[i])) {
      add_component(path, std::move(component), std::move(typed_component));
      component.clear();
      typed_component.clear();
    } else if (is_refused(b)) {
      throw RunTimeError(Failure::bad_file_name);
    } else {
      component += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      typed_component += spelling[i];
    }
    i += n;
  }
  add_component(path, std::move(component), std::move(typed_component));

  const std::string completed = joined(path, path.size());
  if (completed.size() > kLongestPath)
    throw RunTimeError(Failure::bad_file_name);
  examined.length = static_cast<int>(completed.size());
  // A device is never looked up, so its name must keep the rules as it is.
  if (!path.empty() && system_device(path.back()) != SystemDevice::none &&
      !short_form(path.back().name, set)) {
    throw RunTimeError(Failure::bad_file_name);
  }
  return examined;
}

InputName find_input_name(platform::Files& files, const ExaminedName& name) {
  if (name.device) return *name.device;
  const CharacterSet& set = *name.set;
  const std::vector<Component>& path = name.components;
  const SystemDevice device =
      path.empty() ? SystemDevice::none : system_device(path.back());
  const std::size_t looked_up =
      device == SystemDevice::none ? path.size() : path.size() - 1;
  std::vector<Component> found = path;
  for (std::size_t i = 0; i < looked_up; ++i) {
    if (!found[i].typed) continue;
    // The entry spelt in capitals wins over every other spelling, so where
    // it is there, asking for it by name does without the listing.
    if (files.look_up(entry_path(found, i, found[i].name)).ok()) continue;
    const auto names = entries_of(files, joined(found, i));
    if (!names) {
      found[i].name = searched_entry(files, found, i, set);
      continue;
    }
    std::optional<std::string> entry = entry_for(*names, found[i].name, set);
    if (!entry) {
      const std::optional<std::string> shorter = short_form(found[i].name, set);
      if (!shorter) throw RunTimeError(Failure::bad_file_name);
      entry = entry_for(*names, *shorter, set);
    }
    if (!entry) {
      // A name that breaks the naming rules further on is reported as
      // such, whatever is missing before it.
      for (std::size_t j = i + 1; j < path.size(); ++j) {
        if (path[j].typed && !short_form(path[j].name, set)) {
          throw RunTimeError(Failure::bad_file_name);
        }
      }
      throw RunTimeError(i + 1 == path.size() ? Failure::file_not_found
                                              : Failure::path_not_found);
    }
    found[i].name = *entry;
  }
  if (device != SystemDevice::none) {
    // The directory must be there, as for any file in it.
    entries_of(files, joined(found, looked_up));
    if (device == SystemDevice::console) {
      return {InputName::Kind::terminal, "", name.length};
    }
    return {InputName::Kind::path, "/dev/null", name.length};
  }
  return {InputName::Kind::path, joined(found, found.size()), name.length};
}

}  // namespace kolmaker
