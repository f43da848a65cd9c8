/*
 * Supplies the three fixed texts that MainFrame::show_help puts in a message box. They describe
 * the menus and toolbar in words, so a change to the tables in app/main_frame.cpp has to be
 * followed here by hand.
 */
#include "app/help.h"

namespace norvane::app {

std::string HelpContents() {
  // Neighbouring literals join without a break: a line ends only where a '|' is written, and a '|'
  // alone on its line leaves an empty one.
  return "Norvane keeps a file of people: an identifier, a first name, a last name and a gender.|"
         "|"
         "File - Print Setup chooses the printer; Exit ends the program.|"
         "Edit - Cut, Copy and Paste work on the field with the focus; Excel Export writes the people to a "
         "workbook and a delimited text file.|"
         "Browse - lists the people and lets you insert, change and delete them.|"
         "Reports - prints the people ordered by identifier or by last name.|"
         "Window - arranges the open windows.|"
         "|"
         "The toolbar works on the window you are using: the arrows move through its list, the record "
         "buttons insert, change, delete or select the highlighted person.";
}

std::string HelpSearch() {
  return "Help is available on these subjects:|"
         "|"
         "Browsing people - Browse menu.|"
         "Changing people - the Insert, Change and Delete buttons of the browse, or the toolbar.|"
         "Printing - Reports menu; File - Print Setup for the printer.|"
         "Exporting - Edit - Excel Export.|"
         "Windows - Window menu: Tile, Cascade, Arrange Icons.";
}

// Refers to the other two texts by their menu captions, Contents and Search for Help On.
std::string HelpOnHelp() {
  return "Choose Help - Contents for an overview of the program and its menus, or Help - Search for Help On "
         "for the list of subjects. Every menu item also describes itself in the status bar while it is "
         "highlighted, and every toolbar button shows its tip when the mouse rests on it.";
}

}  // namespace norvane::app
