#pragma once
// ValueRef: an untyped reference to a program variable of any type, read and
// assigned with the runtime's conversions. It is what BIND takes, what an
// expression tree holds for each variable it names, and what value pairs and
// locators use to copy and compare fields.
//
// A reference is a small value (type, address, size, decimal places, array
// dimensions); it does not own the variable. The variable must outlive every
// reference to it and every expression tree that names it.
//
// Two families of variables are covered:
// - record-buffer storage: a field at some address with the store's type code
//   and declared size (VarType 1..22, numbered as the field types of records),
//   e.g. ValueRef(VarType::kString, buffer + 4, 20) for a STRING(20) at
//   offset 4, or ValueRef(VarType::kDate, buffer + 24, 4) for a packed DATE;
// - program variables of the C++ code: ValueRef::Of(int32_t&), Of(double&),
//   Of(std::string&) (a dynamic text, stored trimmed of trailing blanks).
//
// Reading never allocates except where a text is produced; Text() and
// TextView() return a string variable's whole declared length, trailing
// blanks included (a CSTRING up to its NUL, a PSTRING its counted bytes).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/types.h"

namespace norvane::views {

// Storage types, numbered as the field type codes of record definitions.
enum class VarType : std::uint8_t {
  kNone = 0,  // refers to nothing: reads as blank/zero, ignores assignments
  kByte = 1,
  kShort = 2,
  kUShort = 3,
  kDate = 4,  // packed date in storage, read as a standard date
  kTime = 5,  // packed time in storage, read as a standard time
  kLong = 6,
  kULong = 7,
  kSReal = 8,
  kReal = 9,
  kDecimal = 10,   // packed decimal: sign nibble, then 2n - 1 digits
  kPDecimal = 11,  // held in the same layout as kDecimal
  kBFloat4 = 13,   // older 4-byte binary float format
  kBFloat8 = 14,   // older 8-byte binary float format
  kString = 18,    // fixed length, blank padded
  kCString = 19,   // fixed length, text ends at the first NUL
  kPString = 20,   // fixed length, first byte is the text length
  kMemo = 21,      // a memo buffer: read and written like a STRING
  kGroup = 22,     // the bytes of a group: read and written like a STRING
  kText = 128,     // a std::string of the program (dynamic text)
};

inline constexpr int kMaxDimensions = 8;

class ValueRef {
 public:
  ValueRef() = default;
  // A variable of `type` at `address` occupying `size` bytes (for an array,
  // the size of one element). `decimals` is the scale of a DECIMAL.
  ValueRef(VarType type, void* address, std::size_t size, int decimals = 0);

  static ValueRef Of(std::int32_t& variable);
  static ValueRef Of(double& variable);
  static ValueRef Of(std::string& variable);

  // The same variable declared as an array of `dimensions` (outermost first);
  // the address is that of the first element.
  ValueRef WithDimensions(std::initializer_list<int> dimensions) const;

  VarType type() const { return type_; }
  void* address() const { return address_; }
  std::size_t size() const { return size_; }
  int decimals() const { return decimals_; }
  int dimension_count() const { return dimension_count_; }
  bool is_null() const { return type_ == VarType::kNone; }
  // The bytes the variable occupies (all elements of an array).
  std::size_t storage_size() const;

  // The class under which an expression sees the variable.
  ValueClass value_class() const;

  // Element `index` (1-based) of the outermost dimension; a null reference
  // when the variable is not an array or the index is out of range.
  ValueRef Element(std::int64_t index) const;

  std::string Text() const;
  // The text without copying where the variable holds it as text; numbers are
  // formatted into `scratch`.
  std::string_view TextView(std::string& scratch) const;
  std::int32_t Integer() const;
  double Real() const;
  bool IsZeroOrBlank() const;

  void Assign(std::string_view text) const;
  void Assign(std::int32_t value) const;
  void Assign(double value) const;
  // Copies `source` under its own class: integers as integers, reals as
  // reals, texts as texts.
  void AssignFrom(const ValueRef& source) const;
  // Blanks or zeroes the variable.
  void Clear() const;

 private:
  bool IsTextType() const;
  bool IsDecimal() const;
  std::string_view StoredText() const;

  VarType type_ = VarType::kNone;
  std::uint8_t decimals_ = 0;
  std::uint8_t dimension_count_ = 0;
  void* address_ = nullptr;
  std::size_t size_ = 0;
  std::array<int, kMaxDimensions> dimensions_{};
};

// The runtime's typed comparison of two variables (-1, 0, 1): as integers when
// both are integer-like, as texts when both are texts, else as reals.
int CompareValues(const ValueRef& a, const ValueRef& b);

}  // namespace norvane::views
