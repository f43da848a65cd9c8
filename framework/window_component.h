#pragma once
// The interface through which a window controller drives the components
// registered with it (browses, the errors list, ...). Operations in their
// fixed slot order.

namespace norvane::framework {

class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  virtual void kill() = 0;
  virtual void reset(bool force) = 0;
  virtual bool reset_required() = 0;
  virtual void set_alerts() = 0;
  // The event's level: 0 lets the dispatch go on.
  virtual int take_event() = 0;
  virtual void update() = 0;
  virtual void update_window() = 0;
};

}  // namespace norvane::framework
