#pragma once
// The record image as stored. A table with the OEM attribute keeps the text
// of its string fields in the OEM character set; the record buffer always
// holds ANSI text.

#include "store/record_bytes.h"
#include "store/record_layout.h"

namespace norvane::store {

// Converts the text of every STRING, CSTRING and PSTRING field that does not
// overlay another: STRING the whole field, CSTRING up to its first NUL,
// PSTRING its counted characters.
void ImageToOem(const TableLayout& layout, Bytes& image);
void ImageFromOem(const TableLayout& layout, Bytes& image);

}  // namespace norvane::store
