#pragma once
// Partial evaluation of filters: three-way decisions when only some
// variables have their values yet, and folding of what is already known.
//
// Each variable gets a level from the caller's LevelFunction (the store gives
// 1 to fields of the record being built into an index, 0 to everything
// else). A node's level is the highest level of the variables below it, so
// its value is known once the variables up to that level are. AND and OR
// are decided side by side, so one known side can settle them early. SQL
// calls are never decided.
//
// Typical use by a filtered build:
//   Decision d = AnalyseFilter(tree, level_of);     // once, before the scan
//   if (d == Decision::kUnknown) per record: DecideAtLevel(*tree, 1) != kFalse

#include <functional>

#include "expr/node.h"

namespace norvane::views {

enum class Decision { kFalse, kTrue, kUnknown };

using LevelFunction = std::function<int(const ValueRef&)>;

// Sets the level of every node of the tree.
void ComputeLevels(ExprNode& tree, const LevelFunction& level_of);

// The tree's truth when the variables up to `level` have their values.
Decision DecideAtLevel(const ExprNode& tree, int level);

// Replaces every sub-tree whose value is known at `level` by a constant of
// that value, and an AND or OR with one decided side by the other side (or
// by a constant when the decided side settles it). Levels must have been computed.
void SimplifyAtLevel(ExprTree& tree, int level);

// Computes the levels, simplifies at level 0 and decides at level 0: true,
// every record passes; false, none does; unknown, each record must be
// decided at level 1.
Decision AnalyseFilter(ExprTree& tree, const LevelFunction& level_of);

}  // namespace norvane::views
