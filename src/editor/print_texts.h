// The texts and page arithmetic of the parameter printout, free of Qt: which parameters are
// printed, how a value and its permitted range read, and the footer.
#pragma once

#include <string>
#include <vector>

#include "catalogue/param_set.h"

// One printed line: descriptor index, mnemonic and a copy of the working record.
struct PrintedParam {
    int index = 0;
    std::string mnemonic;
    ParamEntry entry;
};

// The active parameters of the set's store in descriptor order, named from the series' table.
// Empty without a series.
std::vector<PrintedParam> PrintedParamList(const ParamSet& set);

// The setting as printed: names for the choice parameters, "ON"/"OFF" for ZONE and FUZY,
// "OFF" or minutes for the segment times, else the scaled number.
std::string PrintValueText(int index, const ParamEntry& entry);
// The permitted range as printed ("℃, ℉", "OFF, 0.00 ~ 99.59", "-199.9 ~ 999.9" ...).
std::string PrintRangeText(int index, const ParamEntry& entry);
// "- Model : RE9, Page #1 -" for ModelIndex and the page counted from 0.
std::string PrintFooter(int modelIndex, int page);

// Page layout in printer pixels from the average character width `cw` and the line height
// `lh` (character height plus leading): ten lines of a page go to the headings and the footer.
struct PrintPageMetrics {
    int linesPerPage = 1;  // L, at least 1 so that a tiny page still advances
    int pages = 0;         // P = ceil(count / L)
    int charsPerLine = 0;  // K = page width / cw
};
PrintPageMetrics ComputePrintPageMetrics(int pageWidth, int pageHeight, int cw, int lh, int count);
