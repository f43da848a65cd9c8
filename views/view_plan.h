#pragma once
// Building the plan of a view: the tree of cursors that yields its rows.
//
// Every node of the declaration becomes a file cursor under a filter node;
// a joined node gets the conditions of its join (key components equal to
// the parent's fields, or the join expression) and, without INNER, an
// outer-join node over it; all files are the children of one join node,
// parent before child. Without an ORDER the primary file is read through
// the key its file was SET to when the view was opened (`primary_key`, from
// 1; 0 for none). The filter is split into conjuncts,
// simplified with the values known before the scan, its prefix tests are
// rewritten into ranges, and each conjunct goes down to the first file at
// which it can be decided. An ORDER is then served by a key as far as
// possible; an order node over a group node sorts the rest.

#include <memory>
#include <string_view>
#include <vector>

#include "views/view_cursor.h"
#include "views/view_declaration.h"

namespace norvane::views {

// Returns 0, or 801 when the filter or a join expression names an unbound
// variable, or the error of a file operation. `holds_built_values` tells
// whether the plan keeps what was known only when it was built: a filter
// term on variables outside the view or on a function, folded to its value
// then, or a joined file (which may be read through a sorted copy). A plan
// without such values serves every later scan as it stands.
int BuildPlan(const ViewDeclaration& declaration, std::string_view filter_text,
              const std::vector<OrderTerm>& order, std::size_t primary_key,
              std::unique_ptr<Cursor>& plan, bool& holds_built_values);

}  // namespace norvane::views
