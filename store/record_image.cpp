/*
 * Recodes the text of a record image in place, one byte for one byte, so no length or offset in
 * the image changes. Both directions share one walk over the layout's fields and differ only in
 * the conversion function handed down to it. The layout's overlay marks must be set beforehand,
 * since they keep bytes shared by two fields from being converted twice.
 */
#include "store/record_image.h"

#include "platform/charset.h"

namespace norvane::store {
namespace {

using Conversion = unsigned char (*)(unsigned char);

void ConvertRange(char* text, std::size_t length, Conversion convert) {
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>(convert(static_cast<unsigned char>(text[i])));
  }
}

// The text bytes of one element of a string field.
void ConvertElement(FieldType type, char* element, std::size_t size, Conversion convert) {
  switch (type) {
    case FieldType::kString: ConvertRange(element, size, convert); break;
    case FieldType::kCString: {
      std::size_t length = 0;
      while (length < size && element[length] != '\0') ++length;
      ConvertRange(element, length, convert);
      break;
    }
    case FieldType::kPString:
      if (size > 0) {
        // The count byte is a number and stays unconverted. A count beyond the element is cut: 200
        // in a 10-byte element converts 9 characters.
        std::size_t count = static_cast<unsigned char>(element[0]);
        ConvertRange(element + 1, std::min(count, size - 1), convert);
      }
      break;
    default: break;
  }
}

void ConvertImage(const TableLayout& layout, Bytes& image, Conversion convert) {
  for (const FieldDescription& field : layout.fields) {
    if (!IsStringType(field.type) || field.overlay != 0 || field.element_count == 0) continue;
    // A field reaching past a short image is left wholly unconverted.
    if (std::size_t{field.offset} + field.total_size > image.size()) continue;
    std::size_t element_size = field.total_size / field.element_count;
    for (std::size_t e = 0; e < field.element_count; ++e) {
      ConvertElement(field.type, image.data() + field.offset + e * element_size, element_size,
                     convert);
    }
  }
}

}  // namespace

void ImageToOem(const TableLayout& layout, Bytes& image) {
  ConvertImage(layout, image, platform::AnsiToOem);
}

void ImageFromOem(const TableLayout& layout, Bytes& image) {
  ConvertImage(layout, image, platform::OemToAnsi);
}

}  // namespace norvane::store
