/*
 * Turns a table layout into a byte stream and back, and decides whether a declared layout agrees
 * with a stored stream. Writing and reading mirror each other: a part must be read in the order
 * and width it was written in, since the stream carries no tags to find one's place by. One
 * StreamReader goes through the whole stream, and a stream that ends too early or too late throws.
 * The comparison decodes the stored stream first and then sets fields, memos and keys side by side
 * in order. Group member counts and key numbers are not stored but worked out while decoding.
 */
#include "store/table_definition.h"

#include <algorithm>

#include "drivers/consistency.h"
#include "store/internal_errors.h"

namespace norvane::store {
namespace {

std::uint16_t DefinitionVersion(const TableLayout& layout) {
  return layout.has_blob() ? kDefinitionVersionWithBlob : kDefinitionVersion;
}

// A text is its characters and a NUL; an empty text 00 00, an absent one 00 01.
void PutText(Bytes& out, const OptionalText& text) {
  // The reader finds a text's end by its NUL, so "AB" goes out as 41 42 00. Only a text without
  // characters needs the second byte, which keeps an empty text apart from an absent one.
  if (text && !text->empty()) {
    out += *text;
    PutByte(out, 0);
  } else {
    PutByte(out, 0);
    PutByte(out, text ? 0 : 1);
  }
}

// The label and the group member count are left out, because decoding takes them from the name and
// the offsets. SameField compares through this function, so a part added here changes both the
// stored form and what counts as a match.
void PutField(Bytes& out, const FieldDescription& field) {
  PutByte(out, static_cast<std::uint8_t>(field.type));
  PutLittle16(out, field.offset);
  PutText(out, field.name);
  PutLittle16(out, field.element_count);
  PutLittle16(out, field.total_size);
  PutLittle16(out, field.overlay);
  PutLittle16(out, field.ordinal);
  // The type byte decides which tail follows. ReadField must branch on the same tests in the same
  // order, or every later part is read from the wrong place.
  if (IsDecimalType(field.type)) {
    PutByte(out, field.decimal_places);
    PutByte(out, field.element_size);
  } else if (IsStringType(field.type)) {
    PutLittle16(out, field.element_length);
    PutText(out, field.picture);
  }
}

void PutMemo(Bytes& out, const MemoDescription& memo) {
  PutText(out, memo.name_attribute);
  PutText(out, memo.label);
  PutLittle16(out, static_cast<std::uint16_t>(memo.size));
  PutLittle16(out, memo.attributes);
}

void PutKey(Bytes& out, const KeyDescription& key) {
  PutText(out, key.name_attribute);
  PutText(out, key.label);
  PutByte(out, key.attributes);
  PutLittle16(out, static_cast<std::uint16_t>(key.components.size()));
  for (const KeyComponent& component : key.components) {
    PutLittle16(out, component.field);
    PutLittle16(out, component.descending ? 1 : 0);
  }
}

// Reads from front to back. The position never passes the end: Need runs before a fixed-size read,
// and Text moves only past a NUL it has found. The bytes are viewed, not owned, and must outlive
// the reader.
class StreamReader {
 public:
  explicit StreamReader(BytesView stream) : stream_(stream) {}

  std::uint8_t Byte() {
    Need(1);
    return ByteAt(stream_, at_++);
  }
  std::uint16_t Number16() {
    Need(2);
    auto value = static_cast<std::uint16_t>(little_endian::Get16(stream_, at_));
    at_ += 2;
    return value;
  }
  OptionalText Text() {
    std::size_t end = stream_.find('\0', at_);
    if (end == BytesView::npos) throw drivers::ConsistencyFailure(internal_error::kTruncatedDefinition);
    std::string text(stream_.substr(at_, end - at_));
    at_ = end + 1;
    // Characters before the NUL settle the matter. Without them one more byte is due: 00 means
    // present but empty, another value means absent.
    if (!text.empty()) return text;
    if (Byte() != 0) return std::nullopt;
    return text;
  }
  void ExpectEnd() const {
    if (at_ != stream_.size()) throw drivers::ConsistencyFailure(internal_error::kOverlongDefinition);
  }

 private:
  void Need(std::size_t count) const {
    // Compares with what is left, which cannot wrap below zero because the position is at most the
    // size.
    if (stream_.size() - at_ < count) throw drivers::ConsistencyFailure(internal_error::kTruncatedDefinition);
  }
  BytesView stream_;
  std::size_t at_ = 0;
};

FieldDescription ReadField(StreamReader& in) {
  FieldDescription field;
  field.type = static_cast<FieldType>(in.Byte());
  field.offset = in.Number16();
  field.name = in.Text();
  field.label = field.name;
  field.element_count = in.Number16();
  field.total_size = in.Number16();
  field.overlay = in.Number16();
  field.ordinal = in.Number16();
  if (IsDecimalType(field.type)) {
    field.decimal_places = in.Byte();
    field.element_size = in.Byte();
  } else if (IsStringType(field.type)) {
    field.element_length = in.Number16();
    field.picture = in.Text();
  }
  return field;
}

MemoDescription ReadMemo(StreamReader& in) {
  MemoDescription memo;
  memo.name_attribute = in.Text();
  memo.label = in.Text();
  memo.size = in.Number16();
  memo.attributes = in.Number16();
  return memo;
}

KeyDescription ReadKey(StreamReader& in, std::size_t number) {
  KeyDescription key;
  key.number = static_cast<std::uint8_t>(number);
  key.name_attribute = in.Text();
  key.label = in.Text();
  key.attributes = in.Byte();
  key.components.resize(in.Number16());
  for (KeyComponent& component : key.components) {
    component.field = in.Number16();
    component.descending = in.Number16() != 0;
  }
  return key;
}

// A group's members are the fields after it that lie within its bytes.
void RecoverGroupSizes(std::vector<FieldDescription>& fields) {
  // With a group at offset 10 and size 20, the end is 30: following fields at 10 (size 5) and 15
  // (size 15) are members, one at 30 stops the count at 2. A group inside another is counted in
  // the outer one along with its own members.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FieldDescription& group = fields[i];
    if (group.type != FieldType::kGroup) continue;
    // Added in 32 bits, because an offset plus a size can pass 65535 and would wrap in 16.
    std::uint32_t end = std::uint32_t{group.offset} + group.total_size;
    std::size_t j = i + 1;
    while (group.total_size > 0 && j < fields.size() && fields[j].offset >= group.offset &&
           std::uint32_t{fields[j].offset} + fields[j].total_size <= end) {
      ++j;
    }
    group.group_fields = static_cast<std::uint16_t>(j - i - 1);
  }
}

bool SameField(const FieldDescription& a, const FieldDescription& b) {
  Bytes left, right;
  PutField(left, a);
  PutField(right, b);
  return left == right;
}

bool SameMemo(const MemoDescription& stored, const MemoDescription& declared) {
  return stored.name_attribute == declared.name_attribute && stored.label == declared.label &&
         (declared.is_blob() || stored.size == declared.size);
}

bool SameKey(const KeyDescription& stored, const KeyDescription& declared) {
  // Masks the PRIMARY bit on both sides, so two keys that differ in nothing else still match.
  auto compared = [](std::uint8_t attributes) { return attributes & ~kKeyPrimary; };
  return stored.name_attribute == declared.name_attribute && stored.label == declared.label &&
         compared(stored.attributes) == compared(declared.attributes) &&
         stored.components == declared.components;
}

template <typename T, typename Same>
bool AllSame(const std::vector<T>& stored, const std::vector<T>& declared, Same same) {
  // The form with both ends given also compares the lengths, so a differing count is a mismatch
  // and not a read past the shorter list. Position counts: the same keys in another order do not
  // match.
  return std::equal(stored.begin(), stored.end(), declared.begin(), declared.end(), same);
}

}  // namespace

Bytes EncodeDefinition(const TableLayout& layout) {
  Bytes out;
  PutLittle16(out, DefinitionVersion(layout));
  PutLittle16(out, static_cast<std::uint16_t>(layout.record_length));
  PutLittle16(out, static_cast<std::uint16_t>(layout.fields.size()));
  PutLittle16(out, static_cast<std::uint16_t>(layout.memos.size()));
  PutLittle16(out, static_cast<std::uint16_t>(layout.keys.size()));
  for (const FieldDescription& field : layout.fields) PutField(out, field);
  for (const MemoDescription& memo : layout.memos) PutMemo(out, memo);
  for (const KeyDescription& key : layout.keys) PutKey(out, key);
  return out;
}

TableLayout DecodeDefinition(BytesView stream) {
  StreamReader in(stream);
  TableLayout layout;
  in.Number16();  // the version follows from the memos
  layout.record_length = in.Number16();
  // The three counts stand together ahead of the first description, so the vectors get their sizes
  // here and the loops below fill them in stream order.
  layout.fields.resize(in.Number16());
  layout.memos.resize(in.Number16());
  layout.keys.resize(in.Number16());
  for (FieldDescription& field : layout.fields) field = ReadField(in);
  for (MemoDescription& memo : layout.memos) memo = ReadMemo(in);
  // A key's number is its position in the stream, counted from 0.
  for (std::size_t k = 0; k < layout.keys.size(); ++k) layout.keys[k] = ReadKey(in, k);
  in.ExpectEnd();
  RecoverGroupSizes(layout.fields);
  return layout;
}

std::vector<Bytes> SplitDefinition(BytesView stream) {
  std::vector<Bytes> chunks;
  // 1100 bytes give chunks of 512, 512 and 76, as substr clips the last one. 1024 bytes give two
  // chunks with no empty third, and an empty stream gives none.
  for (std::size_t at = 0; at < stream.size(); at += kDefinitionChunkSize) {
    chunks.emplace_back(stream.substr(at, kDefinitionChunkSize));
  }
  return chunks;
}

bool DefinitionMatches(BytesView stream, const TableLayout& declared) {
  // Decoding comes before the version is read below: it throws on a stream too short to hold a
  // version, so Get16 has its two bytes.
  TableLayout stored = DecodeDefinition(stream);
  return little_endian::Get16(stream, 0) == DefinitionVersion(declared) &&
         stored.record_length == declared.record_length &&
         AllSame(stored.fields, declared.fields, SameField) &&
         AllSame(stored.memos, declared.memos, SameMemo) &&
         AllSame(stored.keys, declared.keys, SameKey);
}

}  // namespace norvane::store
