#pragma once
// The list of extensions (without the dot) whose files are compared as text.
//
// A table of 51 slots of which 0..33 are used: the list is the run of
// non-empty slots from slot 0 up to the first empty one, at most 33 entries
// (slots 0..32). Whoever ends the list writes "" after its last entry; every
// reader stops at the first empty slot or after slot 32, so slots behind the
// terminator may hold stale texts nobody reads. Entries match exactly,
// case-sensitively.
#include <array>
#include <string>
#include <string_view>

namespace veltrane::settings {

class TextExtensions {
 public:
  static constexpr int kSlots = 51;
  static constexpr int kMaxEntries = 33;  // slots 0..32

  std::string& operator[](int slot) { return slots_[static_cast<std::size_t>(slot)]; }
  const std::string& operator[](int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

  // Number of entries: the non-empty run from slot 0, at most 33.
  int Count() const {
    int i = 0;
    while (i < kMaxEntries && !slots_[static_cast<std::size_t>(i)].empty()) ++i;
    return i;
  }

  // True when extension equals one of the entries; an empty extension is
  // never found.
  bool Contains(std::string_view extension) const {
    for (int i = 0; i < kMaxEntries && !slots_[static_cast<std::size_t>(i)].empty(); ++i)
      if (slots_[static_cast<std::size_t>(i)] == extension) return true;
    return false;
  }

  // Replaces the list by these entries (at most 33 are kept).
  void Assign(std::initializer_list<std::string_view> entries) {
    int i = 0;
    for (auto e : entries) {
      if (i >= kMaxEntries) break;
      slots_[static_cast<std::size_t>(i++)] = std::string(e);
    }
    slots_[static_cast<std::size_t>(i)] = "";
  }

 private:
  std::array<std::string, kSlots> slots_{};
};

}  // namespace veltrane::settings
