/*
 * Turns drawing calls into the bytes of a PDF file. Open writes the header and the fonts, drawing
 * calls gather operators in content_, EndPage writes these with a page object, and Close adds the
 * page tree, the catalog and the table of offsets. An object's number is its slot in offsets_ plus
 * one. Drawing belongs between StartPage and EndPage, since StartPage empties content_ and sets
 * the height that Flip needs.
 */
#include "ui/pdf_document.h"

#include <cstdio>

namespace norvane::ui {
namespace {

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kFirstFont = 3;
// The standard faces, in the order of their resource names /F1 to /F4.
constexpr const char* kFaces[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
// Where the baseline lies below the top of a line's box, in ems.
constexpr double kAscent = 0.905;

// A number as PDF writes it: at most two decimals, no trailing zeros.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string number(text);
  // A finite value has two decimals here, so only zeros behind the point can go: "10.00" becomes
  // "10." and then "10".
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

// 0xFF8000 gives "1 0.5 0", as 128 / 255 rounds to 0.50.
std::string Rgb(PdfColor color) {
  return Number(((color >> 16) & 0xFF) / 255.0) + " " + Number(((color >> 8) & 0xFF) / 255.0) + " " +
         Number((color & 0xFF) / 255.0);
}

std::string FontResources() {
  std::string fonts;
  for (int i = 0; i < 4; ++i)
    fonts += "/F" + std::to_string(i + 1) + " " + std::to_string(kFirstFont + i) + " 0 R ";
  return "<< /Font << " + fonts + ">> >>";
}

}  // namespace

std::string PdfString(std::string_view ansi) {
  std::string literal = "(";
  for (char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char octal[5];
      // Three digits even for small values, so that a digit following in the text is not read as
      // part of the escape. Byte 0xE9 becomes \351.
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      literal += octal;
    } else {
      literal += c;
    }
  }
  return literal + ")";
}

bool PdfDocument::Open(const std::string& file) {
  // Binary mode, because translated line ends would shift the bytes that the offsets count.
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) return false;
  // The second line's bytes above 127 mark the file as binary for transfer programs.
  out_ << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  offsets_.assign(kFirstFont - 1, 0);  // the catalog and the page tree come last
  for (const char* face : kFaces)
    WriteObject(NewObject(), std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + face +
                                 " /Encoding /WinAnsiEncoding >>");
  return static_cast<bool>(out_);
}

void PdfDocument::StartPage(double width, double height) {
  // The open page must go out before its size is overwritten, as EndPage writes that size into the
  // MediaBox.
  if (in_page_) EndPage();
  page_width_ = width;
  page_height_ = height;
  content_.clear();
  in_page_ = true;
}

void PdfDocument::Text(double x, double top, const PdfFont& font, std::string_view ansi) {
  // Follows the order of kFaces: bold italic gives 3 and so /F4.
  const int face = (font.bold ? 1 : 0) + (font.italic ? 2 : 0);
  content_ += "BT /F" + std::to_string(face + 1) + " " + Number(font.size) + " Tf " + Rgb(font.color) + " rg " +
              Number(x) + " " + Number(Flip(top + kAscent * font.size)) + " Td " + PdfString(ansi) + " Tj ET\n";
}

void PdfDocument::Line(double x1, double y1, double x2, double y2, const PdfPen& pen) {
  content_ += Number(pen.width) + " w " + Rgb(pen.color) + " RG " + Number(x1) + " " + Number(Flip(y1)) + " m " +
              Number(x2) + " " + Number(Flip(y2)) + " l S\n";
}

void PdfDocument::Rectangle(double x, double y, double width, double height, const PdfPen* pen,
                            const PdfColor* fill) {
  if (!pen && !fill) return;
  std::string paint = pen && fill ? "B" : pen ? "S" : "f";
  // Width and colours come before the path, since PDF allows no such operators between building a
  // path and painting it.
  if (pen) content_ += Number(pen->width) + " w " + Rgb(pen->color) + " RG ";
  if (fill) content_ += Rgb(*fill) + " rg ";
  // PDF places a rectangle by its lower left corner: y 100 and height 50 on a page 792 high give
  // 642.
  content_ += Number(x) + " " + Number(Flip(y + height)) + " " + Number(width) + " " + Number(height) + " re " +
              paint + "\n";
}

void PdfDocument::EndPage() {
  if (!in_page_) return;
  in_page_ = false;
  // Both numbers are taken before anything is written, because the page object names the content
  // stream that follows it.
  const int page = NewObject();
  const int content = NewObject();
  WriteObject(page, "<< /Type /Page /Parent " + std::to_string(kPageTree) + " 0 R /MediaBox [0 0 " +
                        Number(page_width_) + " " + Number(page_height_) + "] /Resources " + FontResources() +
                        " /Contents " + std::to_string(content) + " 0 R >>");
  WriteStream(content, content_);
  pages_.push_back(page);
}

bool PdfDocument::Close() {
  if (!out_.is_open()) return false;
  EndPage();
  std::string kids;
  for (int page : pages_) kids += std::to_string(page) + " 0 R ";
  WriteObject(kPageTree, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
  WriteObject(kCatalog, "<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R >>");
  const std::streamoff table = out_.tellp();
  out_ << "xref\n0 " << offsets_.size() + 1 << "\n0000000000 65535 f \n";
  for (std::streamoff offset : offsets_) {
    char entry[32];
    // An entry must be exactly 20 bytes, hence the space before the line feed. The first font
    // follows 15 header bytes, so its offset is 0000000015.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
    out_ << entry;
  }
  out_ << "trailer\n<< /Size " << offsets_.size() + 1 << " /Root " << kCatalog << " 0 R >>\nstartxref\n"
       << table << "\n%%EOF\n";
  out_.close();
  // Stream errors stick, so this also reports a write that failed on an earlier page.
  return !out_.fail();
}

int PdfDocument::NewObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size());
}

void PdfDocument::WriteObject(int number, const std::string& body) {
  // Taken before the object's first byte goes out, since the table must point at its number.
  offsets_[number - 1] = out_.tellp();
  out_ << number << " 0 obj\n" << body << "\nendobj\n";
}

void PdfDocument::WriteStream(int number, const std::string& content) {
  // The length leaves out the line feed before "endstream".
  WriteObject(number, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
}

}  // namespace norvane::ui
