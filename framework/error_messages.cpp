// The error manager's built-in message table and its packed form.

#include "framework/error_manager.h"

namespace norvane::framework {
namespace {

// Order does not matter here because lookup goes by id, but ids must stay unique: a second entry
// with the same id would hide the first. The ids in namespace message have to match these. The
// level decides the caller's answer: kUser asks Yes or No, kNotify offers only OK, and kProgram
// and kFatal end the program by default. Placeholders must be ones that filled_text replaces, in
// upper or lower case; an unknown one stays in the text as written.
const std::vector<MessageDefinition>& BuiltInMessages() {
  // Built on the first call. The views refer to string literals, which live as long as the
  // program, so the entries need no copies of their texts.
  static const std::vector<MessageDefinition> messages = {
      {27, level::kNotify, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
      {26, level::kFatal, "Key was not built", "Error: (%ErrorText) repairing key for %File."},
      {10, level::kFatal, "File Creation Error", "Error: (%ErrorText) creating %File."},
      {24, level::kNotify, "Procedure not defined", "The Procedure %Message has not been defined."},
      {17, level::kNotify, "Range Error", "The value of %Field must be lower than %Message."},
      {18, level::kNotify, "Range Error", "The value of %Field must be higher than %Message."},
      {16, level::kNotify, "Range Error", "The value of %Field must be in range %Message."},
      {14, level::kNotify, "Field contents error", "The value of %Field must be found in the %Message file."},
      {31, level::kNotify, "Referential Integrity Update Error",
       "This record is referenced from the file %File. Linking field(s) have been restricted from change and "
       "have been reset to original values."},
      {30, level::kNotify, "Referential Integrity Delete Error",
       "This record is referenced from the file %File. This record cannot be deleted while these references "
       "exist."},
      {4, level::kNotify, "Record Insert Error",
       "An error was experienced during the creation of a record.|File: %File|Error: %ErrorText."},
      {6, level::kNotify, "Record Was Not Updated", "This record was changed by another station."},
      {7, level::kNotify, "Record Was Not Updated",
       "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button "
       "or Ctrl+' to recall your changes."},
      {34, level::kUser, "Record Update Error",
       "An error was experienced changing this record. Do you want to try to save again?"},
      {33, level::kUser, "Record Delete Error",
       "An error was experienced deleting this record. Do you want to try to delete it again?"},
      {20, level::kNotify, "Invalid Request", "This form cannot be used to insert a record"},
      {38, level::kNotify, "Invalid Request", "This form cannot be used to update a record"},
      {12, level::kNotify, "Invalid Request", "This form cannot be used to delete a record"},
      {8, level::kUser, "Changes will be lost!", "Are you sure you want to cancel?"},
      {13, level::kNotify, "Duplicate Key Error", "Adding this record creates a duplicate entry for the key: %Message"},
      {32, level::kUser, "Auto Increment Error",
       "Attempts to automatically number this record have failed.|File: %File|Error: %ErrorText.|Try Again?"},
      {19, level::kNotify, "File Load Error", "%File File Load Error.  Error: %ErrorText."},
      {36, level::kUser, "Beginning of File Error",
       "The beginning of the file %File was encountered. Do you want to start again from the end of the file?"},
      {37, level::kUser, "End of File Error",
       "The end of the file %File was encountered. Do you want to start again from the beginning?"},
      {23, level::kFatal, "File Access Error", "File %File could not be opened.  Error: %ErrorText."},
      {25, level::kNotify, "Record was not updated",
       "An error (%ErrorText) was experienced when making changes to the %File file."},
      {11, level::kNotify, "Record was not deleted",
       "An error (%ErrorText) was experienced when deleting a record from the %File file."},
      {9, level::kUser, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
      {35, level::kUser, "Save Record", "Do you want to save the changes to this record?"},
      {21, level::kNotify, "Transaction cancelled",
       "Error: (%ErrorText) attempting to frame the transaction on %File."},
      {1, level::kNotify, "Record Retrieval Error",
       "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
      {40, level::kNotify, "View Open Error",
       "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
      {3, level::kUser, "Record Added",
       "This record has been added to the file. Do you want to add another record?"},
      {28, level::kNotify, "Record not read",
       "A record held by another station was encountered reading from the %File file."},
      {5, level::kNotify, "Add New Record?", "Record match not found, do you wish to add a new one?"},
      {15, level::kNotify, "Value Error", "The value of %Field must be in the list : %Message."},
      {22, level::kNotify, "No Records", "There are no records available to process."},
      {2, level::kNotify, "Access Denied", "Could not get write access to %File so trying read-only."},
      {39, level::kProgram, "File Usage Error", "Attempt to use file (%File) before it was opened"},
      {41, level::kNotify, "Unsupported QBE Column",
       "The saved QBE column, %Field is not supported. It will be dropped from the query."},
      {42, level::kNotify, "SMTP Error", "The following SMTP Error occurred: %Message "},
      {43, level::kNotify, "NNTP Error", "%Message "},
      {44, level::kNotify, "Winsock Error", "%Message "},
  };
  return messages;
}

// Writes the low byte first whatever the machine's byte order, as the reader expects: 300 becomes
// the bytes 2C 01. Bits above the sixteenth are dropped.
void PutWord(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Texts longer than a length byte can say are cut.
void PutText(std::string& out, std::string_view text) {
  // The cut comes before the length byte so that both agree. Uncut, a text of 300 characters would
  // be written with length 44, and the reader would take the other 256 characters for the next
  // entries.
  text = text.substr(0, 255);
  out += static_cast<char>(text.size());
  out.append(text);
}

}  // namespace

// The result owns its bytes. A caller that passes it to add_errors must keep the string alive and
// unchanged as long as the manager, whose entries refer into it.
std::string PackMessageTable(const std::vector<MessageDefinition>& messages) {
  std::string packed;
  // The reader loops by this count, so a list may hold at most 65,535 messages; beyond that the
  // count wraps and entries go unread.
  PutWord(packed, static_cast<unsigned>(messages.size()));
  for (const MessageDefinition& message : messages) {
    // The order must match the reads in add_errors. There are no separators, so one field swapped
    // or added shifts everything behind it. Message 8 takes 58 bytes: 2 for the id, 1 for the
    // level, 1 and 21 for the title, 1 and 32 for the text.
    PutWord(packed, message.id);
    packed += static_cast<char>(message.level);
    PutText(packed, message.title);
    PutText(packed, message.text);
  }
  return packed;
}

const std::string& BuiltInMessageTable() {
  // Packed once, on the first call, and returned by reference: the titles and messages in ERRORS
  // are views into this string, and a temporary would leave them dangling.
  static const std::string table = PackMessageTable(BuiltInMessages());
  return table;
}

}  // namespace norvane::framework
