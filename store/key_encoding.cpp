/*
 * Encodes record fields as key bytes, so that comparing two keys byte by byte, unsigned, gives the
 * order the key declares. KeyEncoder goes through a key's components, cuts each field out of the
 * record image and lets AppendKeyField append it in the form its type needs. Each form keeps the
 * size of the field, which is why EncodedLength can be told from the layout alone and components
 * stay at fixed places. SetKeyExtreme works on the field itself, filling it with the value that
 * sorts first or last, and IsBlankForKey tells when an optional key has no value at all.
 */
#include "store/key_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drivers/field_values.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

// The bytes of `out` from `start` on, each inverted.
void InvertFrom(Bytes& out, std::size_t start) {
  for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
}

// Little-endian integers stored most significant byte first.
void AppendUnsigned(BytesView value, Bytes& out) { out.append(value.rbegin(), value.rend()); }

// Two's complement with the sign bit flipped: negative numbers below positive ones.
void AppendSigned(BytesView value, Bytes& out) {
  const std::size_t start = out.size();
  AppendUnsigned(value, out);
  // For a SHORT, -1 is FF FF and becomes 7F FF, 0 becomes 80 00 and 1 becomes 80 01, which compare
  // in that order.
  if (!value.empty()) out[start] = static_cast<char>(out[start] ^ 0x80);
}

// IEEE values: positive ones above every negative one, negative ones in
// reverse order of their magnitude.
void AppendReal(BytesView value, Bytes& out) {
  const std::size_t start = out.size();
  AppendUnsigned(value, out);
  if (value.empty()) return;
  // A clear sign bit means a positive value, which only needs the bit set. As SREAL, 1.0 goes from
  // 3F 80 00 00 to BF 80 00 00. Inverting -1.0, BF 80 00 00, gives 40 7F FF FF, and -2.0, C0 00 00
  // 00, gives 3F FF FF FF, which is lower as it should be.
  if ((static_cast<std::uint8_t>(out[start]) & 0x80) == 0) {
    out[start] = static_cast<char>(out[start] | 0x80);
  } else {
    InvertFrom(out, start);
  }
}

// Packed decimal: the sign nibble removed, positive values raised above
// negative ones, negative ones in reverse order of their magnitude.
void AppendDecimal(BytesView value, Bytes& out) {
  const std::size_t start = out.size();
  out.append(value);
  if (value.empty()) return;
  const std::uint8_t first = ByteAt(value, 0);
  // The high nibble is the sign and the low one a digit; subtracting 0x80 in one byte is the same
  // as adding it. So 12 in two bytes, 00 12, becomes 80 12. With a sign nibble other than 0, -12
  // is inverted to 7F ED and -13 to 7F EC, both below the positive values.
  out[start] = static_cast<char>(static_cast<std::uint8_t>((first & 0x0F) - 0x80));
  if ((first >> 4) != 0) InvertFrom(out, start);
}

// Text in collating order: `characters` zero-filled to `size` bytes, then
// transformed where it stands.
void AppendText(BytesView characters, std::size_t size, const TextOrder& order, Bytes& out) {
  const std::size_t start = out.size();
  out.append(characters.substr(0, size));
  out.resize(start + size, '\0');
  // The zero fill is transformed along with the characters. The address is taken only after the
  // resize, which may move the buffer.
  TransformKeyText(order, reinterpret_cast<std::uint8_t*>(out.data() + start), size);
}

// Without a 0 byte the search finds nothing and the whole value counts as characters.
BytesView CStringCharacters(BytesView value) { return value.substr(0, value.find('\0')); }

BytesView PStringCharacters(BytesView value) {
  // An empty value has no length byte, and a view cannot be cut from position 1 of it. A length
  // byte larger than the field is harmless below, as the cut ends with the value.
  if (value.empty()) return value;
  return value.substr(1, ByteAt(value, 0));
}

// The character that sorts first (or last) by collating weight among those
// a case-insensitive key leaves as they are.
unsigned char ExtremeCharacter(bool highest) {
  int best = -1;
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<unsigned char>(c);
    if (views::ToLower(ch) != ch) continue;
    if (best < 0) {
      best = c;
      continue;
    }
    const int weight = views::CollatingWeight(ch),
              best_weight = views::CollatingWeight(static_cast<unsigned char>(best));
    // The comparison is strict, so among characters of equal weight the one with the lowest code
    // stays.
    if (highest ? weight > best_weight : weight < best_weight) best = c;
  }
  return static_cast<unsigned char>(best);
}

bool AllBytesAre(BytesView value, char c) {
  return std::all_of(value.begin(), value.end(), [c](char b) { return b == c; });
}

// What counts as blank depends on the type: spaces for fixed strings, a 0 first byte for strings
// that carry their own end or length, and zero bytes for the rest, so that a number 0 is blank
// too.
bool IsBlankValue(FieldType type, BytesView value) {
  switch (type) {
    case FieldType::kString:
    case FieldType::kGroup: return AllBytesAre(value, ' ');
    case FieldType::kCString:
    case FieldType::kPString: return value.empty() || value[0] == '\0';
    default: return AllBytesAre(value, '\0');
  }
}

}  // namespace

void AppendKeyField(FieldType type, BytesView value, bool descending, const TextOrder& text, Bytes& out) {
  const std::size_t start = out.size();
  switch (type) {
    case FieldType::kShort:
    case FieldType::kLong: AppendSigned(value, out); break;
    case FieldType::kUShort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kULong: AppendUnsigned(value, out); break;
    case FieldType::kSReal:
    case FieldType::kReal: AppendReal(value, out); break;
    case FieldType::kDecimal: AppendDecimal(value, out); break;
    case FieldType::kString:
    case FieldType::kGroup: AppendText(value, value.size(), text, out); break;
    case FieldType::kCString: AppendText(CStringCharacters(value), value.size(), text, out); break;
    case FieldType::kPString: AppendText(PStringCharacters(value), value.size(), text, out); break;
    // The remaining types keep their bytes in stored order, which for a single BYTE is already its
    // order.
    default: out.append(value); break;
  }
  // Inverting reverses the order of values of equal length: 03 and 05 become FC and FA. It starts
  // at `start`, because `out` may already hold earlier components.
  if (descending) InvertFrom(out, start);
}

Bytes EncodeKeyField(FieldType type, BytesView value, bool descending, const TextOrder& text) {
  Bytes out;
  AppendKeyField(type, value, descending, text, out);
  return out;
}

void SetKeyExtreme(FieldType type, char* value, std::size_t size, bool highest) {
  // The cases below write to the first or last byte, which a field of size 0 does not have.
  if (size == 0) return;
  const double infinity = highest ? HUGE_VAL : -HUGE_VAL;
  switch (type) {
    case FieldType::kShort:
    case FieldType::kLong:  // little-endian: the sign bit is the top bit of the last byte
      std::memset(value, highest ? 0xFF : 0x00, size);
      // For two bytes the highest value is FF 7F, 32767, and the lowest 00 80, -32768.
      value[size - 1] = static_cast<char>(highest ? 0x7F : 0x80);
      return;
    case FieldType::kSReal:
    case FieldType::kReal:
    case FieldType::kBFloat4:
    case FieldType::kBFloat8: drivers::WriteReal(type, value, size, infinity); return;
    case FieldType::kDecimal:
    case FieldType::kPDecimal: drivers::WritePackedDecimal(value, size, 0, infinity); return;
    case FieldType::kString:
    case FieldType::kGroup:
    case FieldType::kMemo: std::memset(value, ExtremeCharacter(highest), size); return;
    case FieldType::kCString:
      std::memset(value, highest ? ExtremeCharacter(true) : 0, size);
      // The last byte is kept for the terminator, so at most size - 1 characters count. The lowest
      // value is the empty string.
      value[size - 1] = '\0';
      return;
    case FieldType::kPString:
      std::memset(value, highest ? ExtremeCharacter(true) : 0, size);
      // The length byte holds at most 255: a field of 20 bytes gets 19, one of 300 bytes gets 255.
      value[0] = static_cast<char>(highest ? std::min<std::size_t>(size - 1, 255) : 0);
      return;
    default: std::memset(value, highest ? 0xFF : 0x00, size); return;  // unsigned by their bytes
  }
}

Bytes KeyEncoder::Encode(const KeyDescription& key, BytesView image) const {
  Bytes encoded;
  AppendEncoded(key, image, encoded);
  return encoded;
}

void KeyEncoder::AppendEncoded(const KeyDescription& key, BytesView image, Bytes& out) const {
  // One order serves all components, since NOCASE belongs to the key and not to a single field.
  const TextOrder text = collation_.Order(key.nocase());
  out.reserve(out.size() + EncodedLength(key));
  for (const KeyComponent& component : key.components) {
    AppendKeyField(layout_.fields[component.field].type, FieldValue(component, image),
                   component.descending, text, out);
  }
}

std::size_t KeyEncoder::EncodedLength(const KeyDescription& key) const {
  std::size_t length = 0;
  for (const KeyComponent& component : key.components) {
    length += layout_.fields[component.field].total_size;
  }
  return length;
}

bool KeyEncoder::IsBlankForKey(const KeyDescription& key, BytesView image) const {
  // A key that is not optional is never reported blank. For an optional one, a single component
  // with a value is enough to answer false.
  if (!key.optional()) return false;
  return std::all_of(key.components.begin(), key.components.end(),
                     [&](const KeyComponent& component) {
                       return IsBlankValue(layout_.fields[component.field].type,
                                           FieldValue(component, image));
                     });
}

BytesView KeyEncoder::FieldValue(const KeyComponent& component, BytesView image) const {
  const FieldDescription& field = layout_.fields[component.field];
  // The image must be the whole record: one that ends inside the field would give a shorter value,
  // and so a key shorter than EncodedLength.
  return image.substr(field.offset, field.total_size);
}

}  // namespace norvane::store
