#pragma once
// Key values as bytes whose plain (unsigned, first difference decides) order
// is the key's declared order: numbers by value, text by the collating
// order, descending components reversed. Each component encodes to exactly
// its field's size, so an encoded key has a fixed length per key.

#include <cstddef>

#include "store/key_collation.h"
#include "store/record_bytes.h"
#include "store/record_layout.h"

namespace norvane::store {

// One field value of `value.size()` bytes encoded in key order. `text` gives
// the collation for the text types (its NOCASE flag included).
Bytes EncodeKeyField(FieldType type, BytesView value, bool descending, const TextOrder& text);
// The same, appended to `out`.
void AppendKeyField(FieldType type, BytesView value, bool descending, const TextOrder& text, Bytes& out);

// Sets the `size` bytes at `value`, a field of `type`, to the value that
// sorts first (or, when `highest`, last) under the encoding above among the
// values the field holds: signed numbers at their limits, reals at the
// infinities, decimals at all nines with their sign, unsigned numbers, dates
// and times at all bytes 0 (or 0xFF), text filled with the character of the
// lowest (highest) collating weight of the process's locale among those case
// folding leaves alone. The caller picks the opposite end for a descending
// component. View key ranges and the application's managers position keys
// at these values.
void SetKeyExtreme(FieldType type, char* value, std::size_t size, bool highest);

class KeyEncoder {
 public:
  // `layout` and `collation` must outlive the encoder.
  KeyEncoder(const TableLayout& layout, const KeyCollation& collation)
      : layout_(layout), collation_(collation) {}

  // E: the components' encodings in declaration order.
  Bytes Encode(const KeyDescription& key, BytesView image) const;
  // E appended to `out`.
  void AppendEncoded(const KeyDescription& key, BytesView image, Bytes& out) const;
  // The length of E for this key.
  std::size_t EncodedLength(const KeyDescription& key) const;
  // An OPT key whose every component is empty (strings and groups all
  // blanks, CSTRING and PSTRING first byte 0, other types all bytes 0).
  bool IsBlankForKey(const KeyDescription& key, BytesView image) const;

 private:
  BytesView FieldValue(const KeyComponent& component, BytesView image) const;

  const TableLayout& layout_;
  const KeyCollation& collation_;
};

}  // namespace norvane::store
