#pragma once
// Our record store under measurement: the people file of the application
// declared for the KEELBASE driver and driven through its entry point with
// the file statements a program issues; the filtered rows come through the
// view engine.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "bench/people_store.h"
#include "drivers/driver.h"
#include "tools/people/people_file.h"

namespace norvane::bench {

class KeelPeopleStore final : public PeopleStore {
 public:
  explicit KeelPeopleStore(std::filesystem::path directory);
  ~KeelPeopleStore() override;

  void Recreate() override;
  std::uint64_t Load(const std::vector<people::Person>& people, LoadMode mode,
                     std::uint64_t commits) override;
  void InsertEachDurably(const std::vector<people::Person>& people) override;
  Tally LookUp(const std::vector<std::int32_t>& ids) override;
  Tally ScanByLastName(Direction direction) override;
  Tally FilteredRows(const ViewFilter& filter) override;
  void DropLastNameEntries(const std::vector<people::Person>& stored) override;
  void BuildLastNameKey() override;
  void EndLastNameBuild() override;
  void ChangeLastNames(const std::vector<NameChange>& changes) override;
  void Close() override;

 private:
  // Runs one statement on the people file and returns the error it posted.
  int Statement(drivers::Operation operation, const drivers::KeyDeclaration* key = nullptr);
  // Runs one statement that must succeed.
  void Require(drivers::Operation operation, const drivers::KeyDeclaration* key = nullptr,
               std::initializer_list<std::int64_t> numbers = {},
               std::initializer_list<std::string> texts = {});
  void Open(std::int64_t mode);
  void AddAll(const std::vector<people::Person>& people);
  // Adds the last name and id of the person in the record buffer.
  void AddRow(Tally& tally);

  std::filesystem::path directory_;
  people::PeopleFile file_;
  drivers::DriverCall call_;
  bool open_ = false;
};

}  // namespace norvane::bench
