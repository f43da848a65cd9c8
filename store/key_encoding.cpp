#include "store/key_encoding.h"

#include <algorithm>

namespace norvane::store {
namespace {

void InvertAll(Bytes& bytes) {
  for (char& c : bytes) c = static_cast<char>(~c);
}

// Little-endian integers stored most significant byte first.
Bytes Unsigned(BytesView value) { return Bytes(value.rbegin(), value.rend()); }

// Two's complement with the sign bit flipped: negative numbers below positive ones.
Bytes Signed(BytesView value) {
  Bytes out = Unsigned(value);
  if (!out.empty()) out[0] = static_cast<char>(out[0] ^ 0x80);
  return out;
}

// IEEE values: positive ones above every negative one, negative ones in
// reverse order of their magnitude.
Bytes Real(BytesView value) {
  Bytes out = Unsigned(value);
  if (out.empty()) return out;
  if ((ByteAt(out, 0) & 0x80) == 0) {
    out[0] = static_cast<char>(out[0] | 0x80);
  } else {
    InvertAll(out);
  }
  return out;
}

// Packed decimal: the sign nibble removed, positive values raised above
// negative ones, negative ones in reverse order of their magnitude.
Bytes Decimal(BytesView value) {
  Bytes out(value);
  if (out.empty()) return out;
  std::uint8_t first = ByteAt(out, 0);
  bool negative = (first >> 4) != 0;
  first = static_cast<std::uint8_t>((first & 0x0F) - 0x80);
  out[0] = static_cast<char>(first);
  if (negative) InvertAll(out);
  return out;
}

// The characters of a CSTRING or PSTRING, zero-filled to the field's size.
Bytes ZeroFilled(BytesView characters, std::size_t size) {
  Bytes out(characters.substr(0, size));
  out.resize(size, '\0');
  return out;
}

Bytes Text(Bytes text, const TextOrder& order) {
  TransformKeyText(order, reinterpret_cast<std::uint8_t*>(text.data()), text.size());
  return text;
}

BytesView CStringCharacters(BytesView value) { return value.substr(0, value.find('\0')); }

BytesView PStringCharacters(BytesView value) {
  if (value.empty()) return value;
  return value.substr(1, ByteAt(value, 0));
}

bool AllBytesAre(BytesView value, char c) {
  return std::all_of(value.begin(), value.end(), [c](char b) { return b == c; });
}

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

Bytes EncodeKeyField(FieldType type, BytesView value, bool descending, const TextOrder& text) {
  Bytes out;
  switch (type) {
    case FieldType::kShort:
    case FieldType::kLong: out = Signed(value); break;
    case FieldType::kUShort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kULong: out = Unsigned(value); break;
    case FieldType::kSReal:
    case FieldType::kReal: out = Real(value); break;
    case FieldType::kDecimal: out = Decimal(value); break;
    case FieldType::kString:
    case FieldType::kGroup: out = Text(Bytes(value), text); break;
    case FieldType::kCString: out = Text(ZeroFilled(CStringCharacters(value), value.size()), text); break;
    case FieldType::kPString: out = Text(ZeroFilled(PStringCharacters(value), value.size()), text); break;
    default: out = Bytes(value); break;
  }
  if (descending) InvertAll(out);
  return out;
}

Bytes KeyEncoder::Encode(const KeyDescription& key, BytesView image) const {
  TextOrder text{&tables_, oem_, key.nocase()};
  Bytes encoded;
  for (const KeyComponent& component : key.components) {
    encoded += EncodeKeyField(layout_.fields[component.field].type, FieldValue(component, image),
                              component.descending, text);
  }
  return encoded;
}

std::size_t KeyEncoder::EncodedLength(const KeyDescription& key) const {
  std::size_t length = 0;
  for (const KeyComponent& component : key.components) {
    length += layout_.fields[component.field].total_size;
  }
  return length;
}

bool KeyEncoder::IsBlankForKey(const KeyDescription& key, BytesView image) const {
  if (!key.optional()) return false;
  return std::all_of(key.components.begin(), key.components.end(),
                     [&](const KeyComponent& component) {
                       return IsBlankValue(layout_.fields[component.field].type,
                                           FieldValue(component, image));
                     });
}

BytesView KeyEncoder::FieldValue(const KeyComponent& component, BytesView image) const {
  const FieldDescription& field = layout_.fields[component.field];
  return image.substr(field.offset, field.total_size);
}

}  // namespace norvane::store
