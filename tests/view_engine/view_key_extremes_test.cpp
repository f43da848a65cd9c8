// Key ranges whose later components are open: the view fills them with the
// lowest or highest value of their field in key order, so that a range on
// the first component reads every row of it, negative values included, in
// either direction and on ascending and descending components alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/field_values.h"
#include "tests/view_engine/people_fixture.h"

namespace norvane::views::testing {
namespace {

using drivers::FieldDeclaration;
using drivers::FieldType;
using drivers::KeyDeclaration;

// AMT:Group, AMT:Account LONG, AMT:Amount DECIMAL(5,2), AMT:Rate REAL,
// AMT:Count SHORT; two keys, the account and then one of the last three
// fields, ascending in one key and descending in the other.
class AmountsFile {
 public:
  static constexpr std::uint32_t kLength = 17;

  AmountsFile(const std::string& path, int second_field) : name_(path) {
    file_.driver = CountingEntry;
    file_.name = drivers::Text(name_.c_str());
    file_.attributes = drivers::kDeclCreate;
    file_.record_length = kLength;
    file_.fields = {
        FieldDeclaration{FieldType::kGroup, 0, kLength, "AMT:Group", "", "", {}, 4},
        FieldDeclaration{FieldType::kLong, 0, 4, "AMT:Account", "", "", {}},
        FieldDeclaration{FieldType::kDecimal, 4, 3, "AMT:Amount", "", "", {}, 0, 5, 2},
        FieldDeclaration{FieldType::kReal, 7, 8, "AMT:Rate", "", "", {}},
        FieldDeclaration{FieldType::kShort, 15, 2, "AMT:Count", "", "", {}},
    };
    file_.keys = {KeyDeclaration{"AMT:Up", "", drivers::kKeyDeclDup, {2, second_field}},
                  KeyDeclaration{"AMT:Down", "", drivers::kKeyDeclDup, {2, -second_field}}};
    file_.record = record_;
  }
  ~AmountsFile() {
    if (file_.state) Call(file_, Operation::kDESTROY);
  }

  // One record per value for each account: the value in all three fields.
  void Create(const std::vector<std::int32_t>& accounts, const std::vector<double>& values) {
    Call(file_, Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kOPEN, {0x22});
    ASSERT_EQ(error(), 0);
    for (std::int32_t account : accounts) {
      for (double value : values) {
        std::memcpy(record_, &account, 4);
        drivers::WritePackedDecimal(record_ + 4, 3, 2, value);
        std::memcpy(record_ + 7, &value, 8);
        const auto count = static_cast<std::int16_t>(value);
        std::memcpy(record_ + 15, &count, 2);
        Call(file_, Operation::kADD);
        ASSERT_EQ(error(), 0);
      }
    }
  }

  void BindFields() {
    BIND("AMT:Account", ValueRef(VarType::kLong, record_, 4));
    BIND("AMT:Amount", ValueRef(VarType::kDecimal, record_ + 4, 3, 2));
    BIND("AMT:Rate", ValueRef(VarType::kReal, record_ + 7, 8));
    BIND("AMT:Count", ValueRef(VarType::kShort, record_ + 15, 2));
  }

  std::int32_t account() const {
    std::int32_t value;
    std::memcpy(&value, record_, 4);
    return value;
  }
  double rate() const {
    double value;
    std::memcpy(&value, record_ + 7, 8);
    return value;
  }
  drivers::FileDeclaration& file() { return file_; }

 private:
  std::string name_;
  drivers::FileDeclaration file_;
  char record_[kLength] = {};
};

class ViewKeyExtremesTest : public ViewTest {};

TEST_F(ViewKeyExtremesTest, ARangeOnTheFirstComponentReadsEveryValueOfTheNext) {
  const std::vector<double> values = {-999.99, -12.5, -1, 0, 3.25, 7, 999.99};
  struct Case {
    const char* name;
    int field;  // its number in the declaration, the group being 1
  };
  for (const Case& c : {Case{"AMT:Amount", 3}, Case{"AMT:Rate", 4}, Case{"AMT:Count", 5}}) {
    ScratchDirectory directory;
    AmountsFile amounts(directory.path() + "/AMOUNTS", c.field);
    amounts.Create({1, 2, 3}, values);
    amounts.BindFields();
    ViewDeclaration declaration;
    declaration.primary.file = &amounts.file();
    ViewFile view(declaration, "Amounts");
    for (const std::string order : {std::string("AMT:Account,") + c.name, std::string("AMT:Account,-") + c.name}) {
      for (Operation direction : {Operation::kNEXT, Operation::kPREVIOUS}) {
        SCOPED_TRACE(order + (direction == Operation::kNEXT ? " forwards" : " backwards"));
        Call(view, Operation::kOPEN, {0x40});
        Call(view, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kOrder), order});
        Call(view, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter), "AMT:Account = 2"});
        Call(view, Operation::kSETview);
        ASSERT_EQ(error(), 0);
        std::vector<double> rates;
        while (Call(view, direction), error() == 0) {
          EXPECT_EQ(amounts.account(), 2);
          rates.push_back(amounts.rate());
        }
        EXPECT_EQ(error(), 33);
        std::vector<double> expected = values;
        const bool descending = order.find('-') != std::string::npos;
        if (descending != (direction == Operation::kPREVIOUS)) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(rates, expected);
        Call(view, Operation::kCLOSE);
      }
    }
  }
}

}  // namespace
}  // namespace norvane::views::testing
