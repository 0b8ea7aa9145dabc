// The argument signatures of the script commands. A command line is "@",
// three capital letters and its arguments; the three letters index a table of
// 26 x 26 x 26 entries, each the command's signature or none. A signature has
// one letter per argument: N, S, A a number, string or either value; n, s, a a
// reference to a numeric, string or either variable; "." repeats the letter
// before it for every further argument. An empty signature takes no
// arguments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hestrel {

class CommandSignatureTable {
 public:
  static constexpr int32_t kSize = 26 * 26 * 26;

  // Fills the table from the built-in command list; every other entry stays
  // empty. Building again starts from an empty table.
  void Build();
  // Empties every entry.
  void Clear();
  bool IsBuilt() const { return built_; }

  // The signature of the command at index, or null when there is none.
  const char* Find(int32_t index) const {
    return index >= 0 && index < kSize ? entries_[static_cast<size_t>(index)] : nullptr;
  }
  // The number of commands in the table.
  size_t Count() const;

 private:
  std::array<const char*, kSize> entries_{};
  bool built_ = false;
};

// The built-in command list: "@", the three letters, one blank and the
// signature; the list ends at the first entry beginning with "-".
extern const char* const kCommandList[];

// The table index of three capital letters; -1 when one is not in A to Z.
int32_t CommandIndex(char c1, char c2, char c3);

// The letter that governs argument i of a signature, or 0 when none does.
char SignatureLetter(std::string_view signature, size_t i);

}  // namespace hestrel
