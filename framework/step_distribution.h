#pragma once
// Step distributions: a value of a sort order's free element mapped to a
// percentile from 1 to 100 and back, through a table of 100 boundary
// entries. The browse places and follows its scroll thumb with one, the
// process manager shows progress with one. This system has one kind, for
// strings, with two built-in tables of surname beginnings and a table
// interpolated between the first and last values.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::framework {

class StepDistribution {
 public:
  virtual ~StepDistribution() = default;
  // ---- Virtual operations, in slot order -----------------------------------
  virtual int get_percentile(std::string_view value) = 0;
  virtual std::string get_value(int percentile) = 0;
  virtual void kill() = 0;
  virtual void set_limits(std::string_view first, std::string_view last) = 0;
  virtual bool needs_limits() = 0;
};

// Numbers spread evenly between the first and last values; a long step
// answers whole numbers. Descending orders give their first value the
// first percentile all the same: the limits come in the order's direction.
class RealStep : public StepDistribution {
 public:
  int get_percentile(std::string_view value) override;
  std::string get_value(int percentile) override;
  void kill() override { LOW = HIGH = 0; }
  void set_limits(std::string_view first, std::string_view last) override;
  bool needs_limits() override { return true; }

  double LOW = 0, HIGH = 0;

 protected:
  double value_at(int percentile) const;
};

class LongStep final : public RealStep {
 public:
  std::string get_value(int percentile) override;
};

// Bits of StringStep's CONTROLS.
namespace step_controls {
inline constexpr int kLetters = 1;
inline constexpr int kPunctuation = 2;
inline constexpr int kDigits = 4;
inline constexpr int kCaseSensitive = 8;
inline constexpr int kDescending = 16;
}  // namespace step_controls

namespace lookup_mode {
inline constexpr int kThreeCharacters = 1;
inline constexpr int kTwoCharacters = 2;
inline constexpr int kComputed = 3;
}  // namespace lookup_mode

class StringStep : public StepDistribution {
 public:
  void init(int controls, int mode);
  int get_percentile(std::string_view value) override;
  std::string get_value(int percentile) override;
  void kill() override;
  void set_limits(std::string_view first, std::string_view last) override;
  bool needs_limits() override { return LOOKUPMODE == lookup_mode::kComputed; }

  std::uint8_t CONTROLS = 0;
  std::uint8_t LOOKUPMODE = 0;
  std::string REF;  // 100 entries of TESTLEN characters
  std::string ROOT;
  std::string SORTCHARS;
  std::uint8_t TESTLEN = 0;

 private:
  std::string_view entry(int k) const { return std::string_view(REF).substr((k - 1) * TESTLEN, TESTLEN); }
  bool case_sensitive() const { return CONTROLS & step_controls::kCaseSensitive; }
  // The four characters after the root as a number in base SORTCHARS.
  double read_digits(std::string_view value, char fill) const;
  std::string write_digits(double number) const;
};

}  // namespace norvane::framework
