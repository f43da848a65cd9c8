#pragma once
// The variable bound to a control (its USE). The runtime never knows the
// variable's type: the binding shows it through a display picture and takes
// back what the user typed.

#include <string>
#include <string_view>

namespace norvane::ui {

class Variable {
 public:
  virtual ~Variable() = default;
  // The value as the control shows it with the given picture (may be empty).
  virtual std::string Display(std::string_view picture) const = 0;
  // Takes the control's screen text; answers false when it does not fit the
  // picture (the control's input is then rejected).
  virtual bool Accept(std::string_view screen_text, std::string_view picture) = 0;
};

// A plain text variable, shown and taken unchanged.
class TextVariable final : public Variable {
 public:
  explicit TextVariable(std::string& target) : target_(target) {}
  std::string Display(std::string_view) const override { return target_; }
  bool Accept(std::string_view text, std::string_view) override {
    target_ = std::string(text);
    return true;
  }

 private:
  std::string& target_;
};

}  // namespace norvane::ui
