/*
 * Keeps the view states of the running thread and decides how much work a change leaves for the
 * next fetch. The list is thread-local, so it needs no lock, and it owns each state through a
 * pointer, so references to a state survive the list's growth.
 */
#include "views/view_state.h"

#include <algorithm>

#include "views/view_order_list.h"

namespace norvane::views {
namespace {

thread_local std::vector<std::unique_ptr<ViewState>> thread_states;

bool IsStateOf(const ViewState& state, const ViewFile& view) {
  // The serial tells a view from an earlier one that had the same address.
  return state.view == &view && state.serial == view.serial();
}

}  // namespace

void ViewState::SetOrderText(std::string text) {
  // The plan is tested too because a new state's order_text is empty and would match an empty
  // order before anything was parsed.
  if (plan && text == order_text) {
    captured.clear();
    StartAfresh();
    return;
  }
  plan.reset();
  order_text = std::move(text);
  order = ParseOrderText(order_text);
  captured.clear();
  Invalidate();
}

void ViewState::Invalidate() {
  rebuild = true;
  pending = PendingAction::kRestart;
}

void ViewState::StartAfresh() {
  // Does not set rebuild to false otherwise, so an earlier Invalidate stays in force.
  if (plan_holds_built_values) rebuild = true;
  pending = PendingAction::kRestart;
}

ViewState* FindThreadViewState(const ViewFile& view) {
  for (auto& state : thread_states)
    if (IsStateOf(*state, view)) return state.get();
  return nullptr;
}

ViewState& ThreadViewState(const ViewFile& view) {
  if (ViewState* found = FindThreadViewState(view)) return *found;
  auto state = std::make_unique<ViewState>();
  state->view = &view;
  state->serial = view.serial();
  state->files = ViewFiles(view.declaration());
  state->filter_text = view.declaration().filter;
  state->SetOrderText(view.declaration().order);
  thread_states.push_back(std::move(state));
  return *thread_states.back();
}

void DropThreadViewState(const ViewFile& view) {
  std::erase_if(thread_states, [&view](const auto& state) { return IsStateOf(*state, view); });
}

}  // namespace norvane::views
