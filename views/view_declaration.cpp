/*
 * Flattens the tree of a view's nodes into lists and builds the declaration block that leads calls
 * to the view driver. Both walks take a node before its joins, so files and fields come in
 * matching order. A ViewFile marks itself by the address of its option text, and its destruction
 * drops the state kept for it.
 */
#include "views/view_declaration.h"

#include <atomic>

#include "views/view_driver.h"
#include "views/view_state.h"

namespace norvane::views {
namespace {

// The option text of every ViewFile; its address marks a view declaration.
const char kViewOptions[] = "VIEW";

std::uint64_t NextSerial() {
  // Atomic, so that threads making views at the same time get different numbers.
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void CollectFiles(const ViewNode& node, std::vector<drivers::FileDeclaration*>& files) {
  files.push_back(node.file);
  for (const ViewNode& join : node.joins) CollectFiles(join, files);
}

void CollectFields(const ViewNode& node, std::vector<ViewField>& fields) {
  const Projection& projection = node.projection;
  // Memos are negated to keep them apart from fields: two fields and one memo give 1, 2, -1.
  if (projection.all) {
    for (std::size_t i = 1; i <= node.file->fields.size(); ++i)
      fields.push_back({node.file, static_cast<int>(i)});
    for (std::size_t i = 1; i <= node.file->memos.size(); ++i)
      fields.push_back({node.file, -static_cast<int>(i)});
  } else {
    for (int number : projection.fields) fields.push_back({node.file, number});
    for (int number : projection.memos) fields.push_back({node.file, -number});
  }
  for (const ViewNode& join : node.joins) CollectFields(join, fields);
}

}  // namespace

std::vector<drivers::FileDeclaration*> ViewFiles(const ViewDeclaration& declaration) {
  std::vector<drivers::FileDeclaration*> files;
  CollectFiles(declaration.primary, files);
  return files;
}

std::vector<ViewField> ViewFields(const ViewDeclaration& declaration) {
  std::vector<ViewField> fields;
  CollectFields(declaration.primary, fields);
  return fields;
}

ViewFile::ViewFile(ViewDeclaration declaration, std::string label)
    : declaration_(std::move(declaration)), label_(std::move(label)), serial_(NextSerial()) {
  driver = ViewEntry;
  name = drivers::Text(label_.c_str());
  options = drivers::Text(kViewOptions);
}

ViewFile::~ViewFile() { DropThreadViewState(*this); }

bool ViewFile::IsView(const drivers::FileDeclaration& file) {
  // Compares addresses, not characters, so another file whose options also read VIEW does not
  // pass. The driver casts to ViewFile on the strength of this test.
  return file.options.text == kViewOptions;
}

}  // namespace norvane::views
