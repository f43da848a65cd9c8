/*
 * Turns key text into bytes whose plain comparison gives the collating order, and moves the tables
 * behind this between the locale, memory and their stored form. CurrentCollation fills the tables
 * from the locale; EncodeCollation and DecodeCollation are counterparts and must go through the
 * fields in the same order. TransformKeyText changes the text itself, and KeyCollation runs it
 * once over the 256 byte values when there are no digraphs, so that Order can hand out a ready
 * look-up table. Keys already stored depend on these steps, so changing one changes how old and
 * new keys compare.
 */
#include "store/key_collation.h"

#include <algorithm>

#include "drivers/consistency.h"
#include "store/internal_errors.h"
#include "platform/charset.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

// Three bytes of digraph and a spare one. Four tables of 256 bytes and two lists of 16 entries
// give 1024 + 128 = 1152 bytes, which is kCollationTablesSize.
constexpr std::size_t kDigraphEntrySize = 4;

std::uint8_t ClassOf(unsigned char c) {
  std::uint8_t bits = 0;
  if (views::IsUpper(c)) bits |= kClassUpper;
  if (views::IsLower(c)) bits |= kClassLower;
  if (views::IsDigit(c)) bits |= kClassDigit;
  return bits;
}

std::uint8_t CasePartnerOf(unsigned char c) {
  if (views::IsUpper(c)) return views::ToLower(c);
  if (views::IsLower(c)) return views::ToUpper(c);
  return c;
}

// The locale's digraphs, found as the characters that expand to two.
std::array<Digraph, kDigraphCount> CurrentDigraphs() {
  std::array<Digraph, kDigraphCount> digraphs{};
  std::size_t count = 0;
  // Begins at 1 because character 0 marks an unused entry. Once 16 digraphs are found the search
  // ends, and further ones would be left out.
  for (int c = 1; c < 256 && count < kDigraphCount; ++c) {
    std::string expanded = views::ExpandDigraphs(std::string(1, static_cast<char>(c)));
    if (expanded.size() == 2) {
      digraphs[count++] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(expanded[0]),
                           static_cast<std::uint8_t>(expanded[1])};
    }
  }
  return digraphs;
}

Digraph ToOem(const Digraph& digraph) {
  // An unused entry has to stay 0, since a character other than 0 is what makes an entry count as
  // a digraph.
  if (digraph.character == 0) return digraph;
  return {platform::AnsiToOem(digraph.character), platform::AnsiToOem(digraph.first),
          platform::AnsiToOem(digraph.second)};
}

void PutTable(Bytes& out, const std::array<std::uint8_t, 256>& table) {
  out.append(reinterpret_cast<const char*>(table.data()), table.size());
}

void PutDigraphs(Bytes& out, const std::array<Digraph, kDigraphCount>& digraphs) {
  for (const Digraph& digraph : digraphs) {
    PutByte(out, digraph.character);
    PutByte(out, digraph.first);
    PutByte(out, digraph.second);
    PutByte(out, 0);
  }
}

std::size_t ReadTable(BytesView in, std::size_t at, std::array<std::uint8_t, 256>& table) {
  std::copy_n(in.begin() + at, table.size(), reinterpret_cast<char*>(table.data()));
  return at + table.size();
}

std::size_t ReadDigraphs(BytesView in, std::size_t at,
                         std::array<Digraph, kDigraphCount>& digraphs) {
  for (Digraph& digraph : digraphs) {
    digraph = {ByteAt(in, at), ByteAt(in, at + 1), ByteAt(in, at + 2)};
    at += kDigraphEntrySize;
  }
  return at;
}

const Digraph* FindDigraph(const CollationTables& tables, std::uint8_t c) {
  for (const Digraph& digraph : tables.digraphs) {
    if (digraph.character != 0 && digraph.character == c) return &digraph;
  }
  return nullptr;
}

bool HasDigraphs(const CollationTables& tables) {
  return std::any_of(tables.digraphs.begin(), tables.digraphs.end(),
                     [](const Digraph& digraph) { return digraph.character != 0; });
}

void SpellOutDigraphs(const CollationTables& tables, std::uint8_t* text, std::size_t length) {
  Bytes spelt;
  // Builds the result apart, as writing in place would overwrite characters not yet read. Each
  // character gives at least one byte, so at least `length` bytes are there to copy back. With
  // length 3 and X a digraph for s and s, "aXb" becomes "ass" and loses the b, while "abX" becomes
  // "abs".
  for (std::size_t i = 0; i < length && spelt.size() < length; ++i) {
    if (const Digraph* digraph = FindDigraph(tables, text[i])) {
      PutByte(spelt, digraph->first);
      PutByte(spelt, digraph->second);
    } else {
      PutByte(spelt, text[i]);
    }
  }
  std::copy_n(spelt.begin(), length, reinterpret_cast<char*>(text));
}

}  // namespace

CollationTables CurrentCollation() {
  CollationTables tables;
  for (int c = 0; c < 256; ++c) {
    auto ch = static_cast<unsigned char>(c);
    tables.ansi_weights[c] = views::CollatingWeight(ch);
    tables.oem_weights[c] = views::OemCollatingWeight(ch);
    tables.case_partners[c] = CasePartnerOf(ch);
    tables.classes[c] = ClassOf(ch);
  }
  tables.digraphs = CurrentDigraphs();
  std::transform(tables.digraphs.begin(), tables.digraphs.end(), tables.oem_digraphs.begin(),
                 ToOem);
  return tables;
}

Bytes EncodeCollation(const CollationTables& tables) {
  Bytes out;
  PutTable(out, tables.ansi_weights);
  PutTable(out, tables.oem_weights);
  PutTable(out, tables.case_partners);
  PutTable(out, tables.classes);
  PutDigraphs(out, tables.digraphs);
  PutDigraphs(out, tables.oem_digraphs);
  return out;
}

CollationTables DecodeCollation(BytesView stored) {
  // This one test covers all the reads below, which do not check their own positions.
  if (stored.size() != kCollationTablesSize) throw drivers::ConsistencyFailure(internal_error::kBadCollation);
  CollationTables tables;
  std::size_t at = ReadTable(stored, 0, tables.ansi_weights);
  at = ReadTable(stored, at, tables.oem_weights);
  at = ReadTable(stored, at, tables.case_partners);
  at = ReadTable(stored, at, tables.classes);
  at = ReadDigraphs(stored, at, tables.digraphs);
  ReadDigraphs(stored, at, tables.oem_digraphs);
  return tables;
}

void TransformKeyText(const TextOrder& order, std::uint8_t* text, std::size_t length) {
  // The ready table already includes folding, OEM conversion and weights, so none of the later
  // steps may be applied on top of it.
  if (order.by_byte) {
    const std::array<std::uint8_t, 256>& form = *order.by_byte;
    for (std::size_t i = 0; i < length; ++i) text[i] = form[text[i]];
    return;
  }
  const CollationTables& tables = *order.tables;
  if (order.nocase) {
    // A choice without a branch: names mix cases in no order a branch predicts.
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint8_t c = text[i];
      const std::uint8_t partner = tables.case_partners[c];
      // The class test is needed because partners go both ways: taking the partner of every letter
      // would swap the cases instead of folding them.
      text[i] = (tables.classes[c] & kClassUpper) != 0 ? partner : c;
    }
  }
  // Must come after the folding and before the weights: a weight is no longer a character that
  // could be looked up. The text is still in the ANSI set here, also for an OEM table, hence
  // `digraphs` and not `oem_digraphs`.
  if (HasDigraphs(tables)) SpellOutDigraphs(tables, text, length);
  if (order.oem) {
    for (std::size_t i = 0; i < length; ++i) text[i] = tables.oem_weights[platform::AnsiToOem(text[i])];
    return;
  }
  for (std::size_t i = 0; i < length; ++i) text[i] = tables.ansi_weights[text[i]];
}

KeyCollation::KeyCollation(const CollationTables& tables, bool oem)
    : tables_(tables), oem_(oem), by_byte_(!HasDigraphs(tables)) {
  if (!by_byte_) return;
  for (std::size_t c = 0; c < 256; ++c) {
    std::uint8_t as_is = static_cast<std::uint8_t>(c);
    std::uint8_t folded = as_is;
    // These orders leave by_byte null, so the transform goes through all its steps instead of
    // reading the tables being filled here. A length of 1 is enough, as without digraphs no byte
    // affects its neighbours.
    TransformKeyText(TextOrder{&tables_, oem_, false}, &as_is, 1);
    TransformKeyText(TextOrder{&tables_, oem_, true}, &folded, 1);
    as_is_[c] = as_is;
    folded_[c] = folded;
  }
}

// The order points into this object, so it must not be used after the KeyCollation is gone. With
// digraphs by_byte stays null, which sends TransformKeyText through the separate steps.
TextOrder KeyCollation::Order(bool nocase) const {
  TextOrder order{&tables_, oem_, nocase};
  if (by_byte_) order.by_byte = nocase ? &folded_ : &as_is_;
  return order;
}

}  // namespace norvane::store
