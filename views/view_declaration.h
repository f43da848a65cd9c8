#pragma once
// The declaration of a view as the program gives it: the primary file, the
// files joined to it (through a key or by an expression, inner or outer),
// the projection of each file, and optional initial FILTER and ORDER texts.
// A `ViewFile` is the declaration block through which the program reaches
// the view: it is bound to the view driver (view_driver.h) like any file.

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/declaration.h"

namespace norvane::views {

// The fields a node reads: all of them, or the listed field numbers and
// memo numbers (each counted from 1).
struct Projection {
  bool all = true;
  std::vector<int> fields;
  std::vector<int> memos;
};

// How a joined file is found from its parent's row: through `key`, whose
// leading components take the parent's fields `parent_fields` (numbers from
// 1, in component order), or by the free `expression`.
struct JoinDescription {
  const drivers::KeyDeclaration* key = nullptr;
  std::vector<int> parent_fields;
  std::string expression;
};

struct ViewNode {
  drivers::FileDeclaration* file = nullptr;
  Projection projection;
  JoinDescription join;  // joined nodes only
  // Set: a parent row without matching rows is skipped. Clear: it yields one
  // row with this file's fields cleared (outer join).
  bool inner = false;
  std::vector<ViewNode> joins;
};

struct ViewDeclaration {
  ViewNode primary;
  std::string filter;  // initial FILTER text
  std::string order;   // initial ORDER text
};

// The files of the view, one per node in depth-first order (the primary first).
std::vector<drivers::FileDeclaration*> ViewFiles(const ViewDeclaration& declaration);

// One field of the view: a field number of its file, or minus a memo number.
struct ViewField {
  drivers::FileDeclaration* file = nullptr;
  int number = 0;
};
// The projected fields of all files, in depth-first order of the nodes.
std::vector<ViewField> ViewFields(const ViewDeclaration& declaration);

class ViewFile : public drivers::FileDeclaration {
 public:
  ViewFile(ViewDeclaration declaration, std::string label);
  // Drops this thread's state of the view.
  ~ViewFile();

  const ViewDeclaration& declaration() const { return declaration_; }
  // Unique among all views the process made: a state of a destroyed view
  // is never taken for one of a new view at the same address.
  std::uint64_t serial() const { return serial_; }

  // True when `file` is a ViewFile: the view driver refuses to bind anything else.
  static bool IsView(const drivers::FileDeclaration& file);

 private:
  ViewDeclaration declaration_;
  std::string label_;
  std::uint64_t serial_;
};

}  // namespace norvane::views
