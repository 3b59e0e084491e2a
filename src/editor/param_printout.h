// "Print Parameter": prints the active parameters of the current set as a three-column list
// (mnemonic, setting, permitted range) with Korean headings and a footer naming the model and
// the page, on a printer chosen in the print dialog, with copies and collation honoured and a
// progress box whose Cancel stops the run.
#pragma once

#include <QWidget>
#include <functional>

#include "app/app_state.h"

class QPrinter;

// Test hooks of the printout.
struct ParameterPrintHooks {
    // Replaces the print dialog: sets up the printer and returns false for Cancel.
    std::function<bool(QPrinter&)> choosePrinter;
    // Lines per page instead of the count the page and font give (0: computed).
    int linesPerPage = 0;
};
void SetParameterPrintHooks(ParameterPrintHooks hooks);

// True when the set was printed, when the user cancelled the print dialog, and when no
// parameter is active (nothing printed). False when the printer refused the document or a
// page, or the user pressed Cancel in the progress box. Output to a file appears only once the
// document is complete: a failed or cancelled run leaves no file behind and an earlier file
// of that name as it was.
bool PrintParameters(AppState& state, QWidget* owner);

// Makes "Print Parameter" of the function selection available.
void RegisterParameterPrintout();
