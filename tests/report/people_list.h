#pragma once
// A printed list of people, as the program's reports print one: a title and
// page number in the header, a line per person, a count in the footer.
// The checks of page files by outside programs, the PDF check and the page
// file fuzzer's seeds print it.

#include <string>
#include <vector>

#include "report/report.h"

namespace norvane::report::testing {

struct Person {
  int id;
  std::string first, last;
  char gender;
};

inline std::vector<Person> SomePeople(int count) {
  static const char* kFirst[] = {"Anna", "Bert", "Carla", "Dirk", "Eva", "Frank", "Greta", "Hans"};
  static const char* kLast[] = {"Smith", "Miller", "Jones", "Brown", "Taylor", "Wilson", "Clark", "Lewis"};
  std::vector<Person> people;
  for (int i = 1; i <= count; ++i)
    people.push_back({i * 10, kFirst[i % 8], kLast[(i * 3) % 8], i % 2 ? 'F' : 'M'});
  return people;
}

class PeopleList {
 public:
  PeopleList() {
    def_.name = "People";
    def_.document_name = "People list";
    def_.units = Units::kThousandths;
    def_.body_x = 500, def_.body_y = 1400, def_.body_width = 7000, def_.body_height = 8000;
    BandDef& header = def_.header.emplace();
    header.x = 500, header.y = 500, header.width = 7000, header.height = 800;
    ReportControl& title = header.Add(ReportControlKind::kString, 0, 0, 4000, 300, "People by identifier");
    title.font_points = 14;
    title.bold = true;
    header.Add(ReportControlKind::kString, 5800, 0, 600, 250, "Page");
    header.Add(ReportControlKind::kPageNumber, 6400, 0, 600, 250).picture = "@N3";
    header.Add(ReportControlKind::kLine, 0, 600, 7000, 0).line_width = 10;
    BandDef& detail = def_.details.emplace_back().band;
    detail.height = 250;
    ReportControl& id = detail.Add(ReportControlKind::kField, 0, 0, 700, 250);
    id.picture = "@N5";
    id.align = Align::kRight;
    id.value = [this] { return std::to_string(person_.id); };
    Field(detail, 1000, "@S20", [this] { return person_.first; });
    Field(detail, 3000, "@S20", [this] { return person_.last; });
    Field(detail, 5500, "@S1", [this] { return std::string(1, person_.gender); });
    BandDef& footer = def_.footer.emplace();
    footer.x = 500, footer.y = 9600, footer.width = 7000, footer.height = 400;
    footer.Add(ReportControlKind::kBox, 0, 0, 7000, 350).fill = 0xE0E0E0;
    footer.Add(ReportControlKind::kString, 100, 0, 1500, 250, "Listed:");
    Field(footer, 1700, "@N6", [this] { return std::to_string(listed_); });
  }

  ReportDef& def() { return def_; }

  // Prints the people on the report, which the caller opened.
  void PrintAll(Report& report, const std::vector<Person>& people) {
    for (const Person& person : people) {
      person_ = person;
      ++listed_;
      report.Print(0);
    }
  }

 private:
  template <typename Value>
  static void Field(BandDef& band, int x, const char* picture, Value value) {
    ReportControl& field = band.Add(ReportControlKind::kField, x, 0, 2000, 250);
    field.picture = picture;
    field.value = value;
  }

  ReportDef def_;
  Person person_{};
  int listed_ = 0;
};

}  // namespace norvane::report::testing
