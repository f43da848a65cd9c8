#pragma once
// The collation tables a table's keys are ordered by, and the transform that
// turns key text into bytes whose plain order is the collating order. A table
// stores the tables in force when it was created, so its keys keep their order
// whatever the locale of a later process.

#include <array>
#include <cstddef>
#include <cstdint>

#include "store/record_bytes.h"

namespace norvane::store {

enum CharacterClass : std::uint8_t {
  kClassUpper = 1,
  kClassLower = 2,
  kClassDigit = 4,
};

struct Digraph {
  std::uint8_t character = 0;  // 0: no digraph in this entry
  std::uint8_t first = 0;      // the two characters it sorts as
  std::uint8_t second = 0;

  bool operator==(const Digraph&) const = default;
};

inline constexpr std::size_t kDigraphCount = 16;
inline constexpr std::size_t kCollationTablesSize = 1152;

struct CollationTables {
  std::array<std::uint8_t, 256> ansi_weights{};
  std::array<std::uint8_t, 256> oem_weights{};
  std::array<std::uint8_t, 256> case_partners{};
  std::array<std::uint8_t, 256> classes{};    // CharacterClass bits
  std::array<Digraph, kDigraphCount> digraphs{};
  std::array<Digraph, kDigraphCount> oem_digraphs{};  // the same in the OEM character set

  bool operator==(const CollationTables&) const = default;
};

// The process's current tables, from the locale.
CollationTables CurrentCollation();

// The stored form: 1152 bytes, digraphs as 4-byte entries with a spare byte.
Bytes EncodeCollation(const CollationTables& tables);
// Throws drivers::ConsistencyFailure when `stored` is not 1152 bytes.
CollationTables DecodeCollation(BytesView stored);

// How the text of one key is transformed.
struct TextOrder {
  const CollationTables* tables = nullptr;
  bool oem = false;     // the table keeps its text in the OEM character set
  bool nocase = false;  // the key folds upper case to lower case
  // When set, the whole transform as one table of 256 bytes (only tables
  // without digraphs have one).
  const std::array<std::uint8_t, 256>* by_byte = nullptr;
};

// Replaces `text` in place by its collating form, keeping its length: upper
// case folded (NOCASE), digraphs spelt out (cut at the length), converted to
// OEM for an OEM table, and every byte replaced by its collating weight.
void TransformKeyText(const TextOrder& order, std::uint8_t* text, std::size_t length);

// A table's collation tables together with the transform they give each
// byte, worked out once: without digraphs every byte's collating form
// depends on that byte alone, and key text then takes one look-up per byte.
// Changing the tables means making a new KeyCollation, so the two never
// disagree.
class KeyCollation {
 public:
  KeyCollation(const CollationTables& tables, bool oem);

  const CollationTables& tables() const { return tables_; }
  TextOrder Order(bool nocase) const;

 private:
  CollationTables tables_;
  bool oem_;
  bool by_byte_ = false;  // the tables have no digraphs
  std::array<std::uint8_t, 256> as_is_{};
  std::array<std::uint8_t, 256> folded_{};
};

}  // namespace norvane::store
