/*
 * Builds the cursor tree in a fixed order: the files depth first, the join over them, the join
 * conditions, the filter and last the ordering. Join conditions wait in a list until the root
 * exists, because levels are found by asking the root which variables it owns. Filter conjuncts
 * enter at the root, while join conditions go straight to the node of their own file. The ordering
 * comes last and asks the finished root how many terms it can deliver.
 */
#include "views/view_plan.h"
#include "platform/text_rules.h"

#include "expr/error.h"
#include "expr/parser.h"
#include "expr/partial.h"
#include "views/view_conditions.h"
#include "views/view_file_access.h"
#include "views/view_file_cursor.h"
#include "views/view_filter_cursor.h"
#include "views/view_join.h"
#include "views/view_key_range.h"
#include "views/view_order_cursor.h"

namespace norvane::views {
namespace {

using drivers::FileDeclaration;

// Levels for partial evaluation: the view's own fields are known only row by
// row (1); everything else is known before the scan (0).
void SetLevels(ExprNode& condition, const Cursor& root) {
  ComputeLevels(condition,
                [&root](const ValueRef& variable) { return root.Owns(variable) ? 1 : 0; });
}

// A node that partial evaluation folds to the value it has now: a variable
// outside the view or a function call, known before the scan.
bool FoldsOutsideValue(const ExprNode& node) {
  // Constants do not count, as their value cannot change between scans. With F a field of the view
  // and G a variable outside it, F = 3 gives false and F = G + 1 gives true, found through the
  // operands.
  if (node.level == 0 && (node.shape == NodeShape::kVariable || node.shape == NodeShape::kCall))
    return true;
  for (const ExprTree& operand : node.operands)
    if (operand && FoldsOutsideValue(*operand)) return true;
  return false;
}

ExprTree Lowered(ExprTree operand) {
  std::vector<ExprTree> arguments;
  arguments.push_back(std::move(operand));
  return MakeCall(BuiltIn::kLower, std::move(arguments));
}

// Key component i of the child equals the parent's i-th linking field.
std::vector<ExprTree> KeyJoinConditions(const ViewNode& child, const ViewNode& parent) {
  std::vector<ExprTree> conditions;
  const drivers::KeyDeclaration& key = *child.join.key;
  const KeyRange components(*child.file, key);
  const bool no_case = (key.attributes & drivers::kKeyDeclNoCase) != 0;
  // The shorter list sets the number of conditions: two linking fields on a key of three
  // components give two equalities and leave the third component free.
  for (std::size_t i = 0; i < child.join.parent_fields.size() && i < key.components.size(); ++i) {
    const std::size_t child_field = components.component_field(i);
    // Linking fields are numbered from 1, the fields of the declaration from 0.
    const std::size_t parent_field = static_cast<std::size_t>(child.join.parent_fields[i] - 1);
    ExprTree left = MakeVariable(FieldVariable(*child.file, child_field),
                                 child.file->fields[child_field].label);
    ExprTree right = MakeVariable(FieldVariable(*parent.file, parent_field),
                                  parent.file->fields[parent_field].label);
    // Both sides are folded, so that texts differing only in case join as they do in the key.
    // KeyRange accepts such a cased equality on a folded component.
    if (no_case && IsTextLike(left->value_class)) {
      left = Lowered(std::move(left));
      right = Lowered(std::move(right));
    }
    conditions.push_back(MakeBinary(Operator::kEqual, std::move(left), std::move(right)));
  }
  return conditions;
}

// The join conditions of a joined node; 801 for an unbound name in its expression.
int JoinConditions(const ViewNode& child, const ViewNode& parent, std::vector<ExprTree>& out) {
  if (child.join.key) {
    out = KeyJoinConditions(child, parent);
    return 0;
  }
  if (platform::IsBlank(child.join.expression)) return 0;
  ParseResult parsed = ParseExpression(child.join.expression);
  if (parsed.error == kNoBindError) return kNoBindError;
  // Any other parse failure adds no condition and is not reported, so the expression then
  // restricts nothing.
  if (parsed) out.push_back(std::move(parsed.tree));
  return 0;
}

class PlanBuilder {
 public:
  PlanBuilder(const ViewDeclaration& declaration, const std::vector<OrderTerm>& order,
              std::size_t primary_key)
      : declaration_(declaration), order_(order), primary_key_(primary_key) {}

  int Build(std::string_view filter_text, std::unique_ptr<Cursor>& plan) {
    if (int error = AddNode(declaration_.primary, nullptr)) return error;
    // Has to be read here, before the children are moved into the join node.
    holds_built_values_ = children_.size() > 1;
    std::unique_ptr<Cursor> root;
    if (children_.size() == 1)
      root = std::move(children_.front());
    else
      root = std::make_unique<JoinCursor>(std::move(children_));
    // Each target is the filter node beneath any outer-join node, so the condition decides which
    // child rows match instead of testing the rows the outer join yields. The pointers stay valid
    // because moving a unique_ptr does not move its cursor.
    for (auto& [target, condition] : join_conditions_) {
      SetLevels(*condition, *root);
      target->AddCondition(std::move(condition));
    }
    if (int error = AddFilter(filter_text, *root)) return error;
    plan = AddOrder(std::move(root));
    return 0;
  }

  bool holds_built_values() const { return holds_built_values_; }

 private:
  std::unique_ptr<Cursor> FileNode(const ViewNode& node, bool primary) {
    auto file = std::make_unique<FileCursor>(*node.file, node.projection, !primary);
    // An ORDER takes precedence over the file's key. The number counts from 1 and UseKey from 0,
    // so 2 selects UseKey(1); 0 or a number beyond the keys leaves the file without one.
    if (primary && order_.empty() && primary_key_ > 0 && primary_key_ <= node.file->keys.size())
      file->UseKey(primary_key_ - 1);
    return std::make_unique<FilterCursor>(std::move(file));
  }

  int AddNode(const ViewNode& node, const ViewNode* parent) {
    std::unique_ptr<Cursor> cursor = FileNode(node, parent == nullptr);
    if (parent) {
      std::vector<ExprTree> conditions;
      if (int error = JoinConditions(node, *parent, conditions)) return error;
      for (ExprTree& condition : conditions)
        join_conditions_.emplace_back(cursor.get(), std::move(condition));
      if (!node.inner) cursor = std::make_unique<OuterJoinCursor>(std::move(cursor));
    }
    children_.push_back(std::move(cursor));
    // A parent is appended before its joins are visited: A joined to B and D, with C joined to B,
    // gives A, B, C, D.
    for (const ViewNode& join : node.joins) {
      if (int error = AddNode(join, &node)) return error;
    }
    return 0;
  }

  int AddFilter(std::string_view filter_text, Cursor& root) {
    if (platform::IsBlank(filter_text)) return 0;
    ParseResult parsed = ParseExpression(filter_text);
    if (parsed.error == kNoBindError) return kNoBindError;
    if (!parsed) return 0;  // a text that does not parse filters nothing
    const OwnsVariable owned = [&root](const ValueRef& variable) { return root.Owns(variable); };
    for (ExprTree& conjunct : SplitConjuncts(std::move(parsed.tree))) {
      SetLevels(*conjunct, root);
      // Has to come before SimplifyAtLevel, which replaces these nodes by their values and would
      // leave nothing to find.
      if (FoldsOutsideValue(*conjunct)) holds_built_values_ = true;
      SimplifyAtLevel(conjunct, 0);
      RewritePrefixTests(conjunct, owned);
      // The levels above belong to the conjunct before it was simplified and rewritten, so they
      // are computed again for the tree that is handed down.
      SetLevels(*conjunct, root);
      root.AddCondition(std::move(conjunct));
    }
    return 0;
  }

  std::unique_ptr<Cursor> AddOrder(std::unique_ptr<Cursor> root) {
    if (order_.empty()) return root;
    const std::size_t delivered = root->DeliverTerms(order_);
    // With three terms and one delivered, the group node splits the rows on the first term and the
    // order node sorts on the other two. When all are delivered, no node is added.
    if (delivered >= order_.size()) return root;
    auto group = std::make_unique<GroupCursor>(std::move(root), order_, delivered);
    return std::make_unique<OrderCursor>(std::move(group), order_, delivered);
  }

  const ViewDeclaration& declaration_;
  const std::vector<OrderTerm>& order_;
  std::size_t primary_key_;
  std::vector<std::unique_ptr<Cursor>> children_;
  // Conditions of joined nodes, given once the whole plan can tell levels.
  std::vector<std::pair<Cursor*, ExprTree>> join_conditions_;
  bool holds_built_values_ = false;
};

}  // namespace

// The group and order nodes keep a reference to `order`, so it has to outlive the plan. On an
// error `plan` stays null, since Build assigns it only as its last step.
int BuildPlan(const ViewDeclaration& declaration, std::string_view filter_text,
              const std::vector<OrderTerm>& order, std::size_t primary_key,
              std::unique_ptr<Cursor>& plan, bool& holds_built_values) {
  plan.reset();
  PlanBuilder builder(declaration, order, primary_key);
  const int error = builder.Build(filter_text, plan);
  holds_built_values = builder.holds_built_values();
  return error;
}

}  // namespace norvane::views
