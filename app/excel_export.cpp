/*
 * Lets the user choose a table, its fields, their filters and a key, and exports the records as
 * delimited text. init fills master lists of fields and keys; choosing a table copies its rows
 * into the lists on show, which the controls read through RowsSource. Ticks and filters are
 * changed in the shown rows and written back to the master rows by field name. The export joins
 * the shown rows with the people file's declaration and passes them, with the records in the
 * chosen order, to sheet::RunExport.
 */
#include "app/excel_export.h"

#include <algorithm>

#include "app/dictionary.h"
#include "app/filter_wizard.h"
#include "app/procedure_setup.h"
#include "app/program.h"
#include "framework/hand_over.h"
#include "platform/text_rules.h"
#include "sheet/export_fields.h"
#include "sheet/export_job.h"
#include "sheet/file_record_source.h"
#include "text/pictures.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using ui::ControlType;
using Field = ExcelExportWindow::Field;

constexpr const char* kProcedureName = "ExcelExportWindow";
constexpr const char* kPeopleTable = "people";
// Ties the table to its fields and keys: select_table shows the rows whose FILEID equals this
// number.
constexpr long kPeopleTableId = 1;

// A list control's view of a vector of entries: field n of a row is the
// n-th member named here, a text or a number.
template <typename Row>
class RowsSource final : public ui::ListSource {
 public:
  // An entry sets one of the two pointers. CellText takes the text when it is set and otherwise
  // reads the number, so an entry must not leave both null.
  struct Member {
    std::string Row::*text = nullptr;
    long Row::*number = nullptr;
  };
  // The rows are held by reference, so later changes to the vector are seen without a new source,
  // but the vector must outlive it.
  RowsSource(const std::vector<Row>& rows, std::vector<Member> members) : rows_(rows), members_(std::move(members)) {}

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int FieldCount() const override { return static_cast<int>(members_.size()); }
  // Rows and fields count from 1: row 2, field 3 is rows_[1] read through members_[2]. A number
  // becomes decimal text before a picture is applied, and a cell out of range gives empty text.
  std::string CellText(int row, int field, std::string_view picture) const override {
    const Member* member = find(row, field);
    if (!member) return {};
    const Row& entry = rows_[row - 1];
    std::string text = member->text ? entry.*member->text : std::to_string(entry.*member->number);
    if (picture.empty()) return text;
    return std::string(platform::TrimRight(views::FormatValue(views::CompilePicture(picture), text)));
  }
  // A text member answers 0, the same as a cell out of range.
  long CellNumber(int row, int field) const override {
    const Member* member = find(row, field);
    return member && member->number ? rows_[row - 1].*member->number : 0;
  }

 private:
  // Checks the row too, although the result depends on the field alone, because both callers index
  // rows_ with row - 1 once they get a member back.
  const Member* find(int row, int field) const {
    if (row < 1 || row > RowCount() || field < 1 || field > FieldCount()) return nullptr;
    return &members_[field - 1];
  }
  const std::vector<Row>& rows_;
  std::vector<Member> members_;
};

// The workbook's save dialog of the window system.
class WindowSaveDialog final : public sheet::SaveDialog {
 public:
  std::optional<std::string> AskFileName(std::string_view title, std::string_view filter) override {
    return ui::SaveFileDialog(title, filter, "");
  }
};

struct FieldOfTable {
  const char* name;
  const char* header;
  const char* type;
  const char* picture;
};

// The names must equal those that FieldsOfDeclaration gives, because ExportFieldsOf joins on them
// and drops a row without a match.
const FieldOfTable kPeopleFields[] = {
    {"PEO:Id", "Id", "LONG", "@S10"},
    {"PEO:FirstName", "First Name", "STRING", "@s30"},
    {"PEO:LastName", "Last Name", "STRING", "@s30"},
    {"PEO:Gender", "Gender", "STRING", "@S1"},
};

// These texts serve both as rows of the key list and as the order names passed to SourceInOrder.
const char* const kPeopleKeys[] = {"PEO:KeyId", "PEO:KeyLastName"};

// The people record's fields for the export: the field list's ticks,
// filters, headers and pictures over the record buffer's variables.
std::vector<sheet::ExportField> ExportFieldsOf(const std::vector<Field>& rows) {
  const std::vector<sheet::ExportField> record = sheet::FieldsOfDeclaration(PeopleFile());
  std::vector<sheet::ExportField> fields;
  // The result keeps the order of the field list, not of the record. Unticked fields stay in it,
  // with ticked set to false.
  for (const Field& row : rows) {
    auto found = std::find_if(record.begin(), record.end(),
                              [&](const sheet::ExportField& field) { return field.name == row.FLDNAME; });
    if (found == record.end()) continue;
    sheet::ExportField field = *found;
    field.header = row.FLDHEADER;
    field.picture = row.FLDPICTURE;
    field.ticked = row.FLDICON == exporter::kTicked;
    field.filter = row.FLDFILTER;
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace

ui::WindowDef ExcelExportDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl002";
  def.name = "P1$WINDOW";
  def.caption = "Excel Export - Template Generated Code";
  def.width = 396;
  def.height = 208;
  // init reaches the filter entry as controls[kFilter - 1], so the controls must be added in
  // number order: the filter is the seventh, at index 6.
  auto add = [&def](ControlType type, int number, const char* text, int x, int y, int width,
                    int height) -> ui::ControlDef& {
    ui::ControlDef& control = def.Add(type, number, text);
    control.x = x, control.y = y, control.width = width, control.height = height;
    return control;
  };
  add(ControlType::kPrompt, 1, "Tables in Dictionary:", 6, 4, 120, 10);
  add(ControlType::kPrompt, 2, "Fields in Table:", 134, 4, 120, 10);
  ui::ControlDef& keys = add(ControlType::kList, exporter::kKeyList, "", 6, 102, 122, 76);
  keys.tip = "List of Keys in the selected Table";
  keys.format = "320L(2)|M@s80@";
  keys.vscroll = true;
  ui::ControlDef& tables = add(ControlType::kList, exporter::kTableList, "", 6, 14, 122, 76);
  tables.tip = "List of Files";
  tables.format = "1020L(2)|M~Table Name~@s255@";
  tables.vscroll = true;
  add(ControlType::kPrompt, 5, "Table Key:", 6, 92, 120, 10);
  ui::ControlDef& fields = add(ControlType::kList, exporter::kFieldList, "", 134, 14, 256, 146);
  fields.tip = "List of Fields";
  fields.format =
      "10L(2)I@N20@E(,,080000005H,080000005H)71L(2)|M~Field Name~@s80@98L(2)|M~Header~@s80@"
      "34L(2)|M~Type~@s80@320L(2)|M~Picture~@s80@";
  fields.vscroll = true;
  // Makes a left press on the list arrive as an alert key, which take_field_event passes to
  // flip_tick_under_mouse.
  fields.alert_keys = {ui::key::kLeftPress};
  ui::ControlDef& filter = add(ControlType::kEntry, exporter::kFilter, "", 182, 166, 188, 12);
  filter.picture = "@s80";
  filter.tip = "Filter for the selected Field";
  add(ControlType::kButton, exporter::kWizard, "...", 374, 165, 16, 14).tip = "Filter Wizard";
  add(ControlType::kPrompt, 9, "Field Filter:", 134, 168, 46, 10);
  add(ControlType::kButton, exporter::kExport, "Export to CSV", 256, 188, 70, 14);
  add(ControlType::kButton, exporter::kClose, "Close", 332, 188, 58, 14);
  return def;
}

ExcelExportWindow::ExcelExportWindow() {
  using TableSource = RowsSource<Table>;
  using FieldSource = RowsSource<Field>;
  // The order of the sources matters: init attaches them by index, 0 to the table list, 1 to the
  // field list and 2 to the key list.
  sources_.push_back(std::make_unique<TableSource>(
      tables_, std::vector<TableSource::Member>{{&Table::FNAME, nullptr}, {nullptr, &Table::ID}}));
  // Seven members serve five columns: FLDNULL and FLDICON belong to the icon column, and FLDFILTER
  // comes last, without a column of its own.
  sources_.push_back(std::make_unique<FieldSource>(
      field_list_, std::vector<FieldSource::Member>{{nullptr, &Field::FLDNULL},
                                                    {nullptr, &Field::FLDICON},
                                                    {&Field::FLDNAME, nullptr},
                                                    {&Field::FLDHEADER, nullptr},
                                                    {&Field::FLDTYPE, nullptr},
                                                    {&Field::FLDPICTURE, nullptr},
                                                    {&Field::FLDFILTER, nullptr}}));
  sources_.push_back(std::make_unique<RowsSource<Key>>(
      key_list_, std::vector<RowsSource<Key>::Member>{{&Key::KEY, nullptr}}));
}

int ExcelExportWindow::init() {
  if (int result = SetUpProcedure(*this, kProcedureName, 1)) return result;
  set_toolbar(toolbar_);
  add_button(exporter::kClose, framework::response::kCancelled);
  // FILESOPENED is set only when there was a relation manager to open, so kill closes just what
  // was opened here.
  if (PeopleRelation()) {
    PeopleRelation()->open();
    FILESOPENED = 1;
  }
  ui::WindowDef def = ExcelExportDef();
  def.controls[exporter::kFilter - 1].use = &filter_use_;
  open_window(def);
  OPENED = 1;
  ui::SetListSource(exporter::kTableList, sources_[0].get());
  ui::SetListSource(exporter::kFieldList, sources_[1].get());
  ui::SetListSource(exporter::kKeyList, sources_[2].get());

  tables_.push_back({kPeopleTable, kPeopleTableId});
  // Each field starts ticked and without a filter, so an export with no further choices takes all
  // four.
  for (const FieldOfTable& field : kPeopleFields)
    field_table_.push_back({0, field.name, field.header, field.type, field.picture, kPeopleTableId, exporter::kTicked, ""});
  for (const char* key : kPeopleKeys) key_table_.push_back({key, kPeopleTableId});
  ui::SetProperty(exporter::kFieldList, ui::prop::kIconList, "~BoxOff.ico", static_cast<int>(exporter::kNotTicked));
  ui::SetProperty(exporter::kFieldList, ui::prop::kIconList, "~Check.ico", static_cast<int>(exporter::kTicked));
  // The only table is chosen at once, so that its fields show.
  ui::Select(exporter::kTableList, 1);
  // select_table fills the field and key lists when this event reaches take_new_selection; until
  // then both are empty.
  ui::Post(ui::event::kNewSelection, exporter::kTableList);
  set_alerts();
  return 0;
}

// The relation manager is looked up again because it is null once TearDownDictionary has run.
int ExcelExportWindow::kill() {
  int result = WindowController::kill();
  if (result != 0) return result;
  if (FILESOPENED && PeopleRelation()) PeopleRelation()->close();
  ERRORS->clear_procedure_name();
  return 0;
}

int ExcelExportWindow::take_new_selection() {
  if (int result = WindowController::take_new_selection()) return result;
  switch (ui::EventControl()) {
    case exporter::kTableList: select_table(); break;
    case exporter::kFieldList: show_selected_field(); break;
    default: break;
  }
  return 0;
}

int ExcelExportWindow::take_field_event() {
  if (ui::CurrentEvent() == ui::event::kAlertKey && ui::EventControl() == exporter::kFieldList &&
      ui::Keycode() == ui::key::kLeftPress)
    flip_tick_under_mouse();
  return 0;
}

int ExcelExportWindow::take_accepted() {
  if (int result = WindowController::take_accepted()) return result;
  switch (ui::AcceptedControl()) {
    case exporter::kFilter: store_selected_field(); break;
    case exporter::kWizard: ask_wizard(); break;
    case exporter::kExport:
      update();
      // The push and pop stand around the call, so they stay paired when export_table returns
      // early.
      ui::PushBusyCursor();
      export_table();
      ui::PopBusyCursor();
      break;
    default: break;
  }
  return 0;
}

void ExcelExportWindow::select_table() {
  const int row = ui::Choice(exporter::kTableList);
  if (row < 1 || row > static_cast<int>(tables_.size())) return;
  table_ = tables_[row - 1];
  // The shown rows are copies, rebuilt from the master rows at each selection. A tick or filter
  // not written back to field_table_ would be lost here.
  field_list_.clear();
  for (const Field& field : field_table_)
    if (field.FILEID == table_.ID) field_list_.push_back(field);
  key_list_.clear();
  // Record order takes row 1, ahead of the keys; for the people table row 2 is PEO:KeyId and row 3
  // PEO:KeyLastName.
  key_list_.push_back({std::string(sheet::kRecordOrder), table_.ID});
  for (const Key& key : key_table_)
    if (key.FILEID == table_.ID) key_list_.push_back(key);
  ui::Select(exporter::kKeyList, 1);
  ui::Select(exporter::kFieldList, 1);
  ui::Select(exporter::kTableList);
  ui::Display();
  // The posted event leads to show_selected_field, which puts the filter of row 1 in the entry.
  ui::Post(ui::event::kNewSelection, exporter::kFieldList);
}

void ExcelExportWindow::show_selected_field() {
  const int row = ui::Choice(exporter::kFieldList);
  // Without a valid row the entry is blanked, so that the filter of an earlier row does not stay
  // on show.
  filter_ = row >= 1 && row <= static_cast<int>(field_list_.size()) ? field_list_[row - 1].FLDFILTER : "";
  ui::Display(exporter::kFilter);
}

void ExcelExportWindow::flip_tick_under_mouse() {
  const int row = static_cast<int>(ui::GetNumber(exporter::kFieldList, ui::prop::kMouseDownRow));
  if (row <= 0 || row > static_cast<int>(field_list_.size())) return;
  // Column 1 holds the tick. A press in another column selects the row and leaves its tick alone.
  if (ui::GetNumber(exporter::kFieldList, ui::prop::kMouseDownColumn) == 1) {
    Field& field = field_list_[row - 1];
    field.FLDICON = field.FLDICON == exporter::kTicked ? exporter::kNotTicked : exporter::kTicked;
    // Rows are matched by name without regard to FILEID, so field names have to be unique across
    // tables.
    for (Field& master : field_table_)
      if (master.FLDNAME == field.FLDNAME) master.FLDICON = field.FLDICON;
  }
  ui::Select(exporter::kFieldList, row);
  ui::Display(exporter::kFieldList);
  show_selected_field();
}

// Copies the entry's text into the chosen row and its master row; without a valid row both stay as
// they are.
void ExcelExportWindow::store_selected_field() {
  const int row = ui::Choice(exporter::kFieldList);
  if (row < 1 || row > static_cast<int>(field_list_.size())) return;
  Field& field = field_list_[row - 1];
  field.FLDFILTER = filter_;
  for (Field& master : field_table_)
    if (master.FLDNAME == field.FLDNAME) master.FLDFILTER = field.FLDFILTER;
  ui::Display(exporter::kFieldList);
}

void ExcelExportWindow::ask_wizard() {
  update();
  const int row = ui::Choice(exporter::kFieldList);
  if (row < 1 || row > static_cast<int>(field_list_.size())) return;
  const Field& field = field_list_[row - 1];
  // The answer replaces the filter whatever it is, an empty text included, and
  // store_selected_field then writes it to both copies of the row.
  filter_ = run_filter_wizard(field.FLDNAME, field.FLDPICTURE);
  ui::Display();
  store_selected_field();
}

std::string ExcelExportWindow::run_filter_wizard(const std::string& field, const std::string& picture) {
  return RunFilterWizard(field, picture);
}

void ExcelExportWindow::export_table() {
  sheet::ExportOutputs outputs;
  outputs.delimited_name = sheet::DelimitedExportName(table_.FNAME);
  // Trailing blanks in the table's name are ignored. For a table other than people, RunExport gets
  // a null source.
  const bool people = platform::TrimRight(table_.FNAME) == kPeopleTable;
  const int order_row = ui::Choice(exporter::kKeyList);
  const std::string order = order_row >= 1 && order_row <= static_cast<int>(key_list_.size())
                                ? key_list_[order_row - 1].KEY
                                : std::string(sheet::kRecordOrder);
  // Has to live until RunExport returns, which is given a plain pointer to the value inside.
  std::optional<sheet::FileRecordSource> records =
      people ? sheet::SourceInOrder(PeopleFile(), order) : std::nullopt;
  WindowSaveDialog dialog;
  const sheet::ExportResult result =
      sheet::RunExport(ExportFieldsOf(field_list_), records ? &*records : nullptr, outputs, &dialog);
  // An export that did not finish is reported only when it left a message.
  if (result.status == sheet::ExportStatus::kDone || result.message.empty()) return;
  ui::MessageBox(result.message, "Export");
}

void RunExcelExport() {
  ExcelExportWindow window;
  framework::GlobalResponse() = static_cast<std::uint8_t>(window.run());
}

}  // namespace norvane::app
