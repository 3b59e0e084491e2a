// The parameter file (.par): the model identity and the 104 store entries, 2508 bytes,
// little-endian, field by field.
#pragma once

#include <string>

#include "base/bytes.h"
#include "base/messages.h"
#include "catalogue/param_set.h"

constexpr int kParamFileSize = 12 + kParamCount * 24;  // 2508

// Reads the first 2508 bytes of `path`. Only when every read succeeded it replaces ModelWord,
// OptionWord, OptionCode, ModelIndex (for a known model word) and all 104 store entries, and
// re-establishes InputType, ActiveRange and ModelName from the loaded set. A failure changes
// nothing and returns false.
bool LoadParamFile(ParamSet& set, const std::string& path);
// Writes the header and the 104 entries; the file is replaced atomically, so a failed save
// leaves the previous file intact. Returns false on failure.
bool SaveParamFile(const ParamSet& set, const std::string& path);

// The same with the failure message ("File Open Error !" / "Could Not Open File !", hand icon).
bool LoadParamFile(ParamSet& set, const std::string& path, MessageSink& messages);
bool SaveParamFile(const ParamSet& set, const std::string& path, MessageSink& messages);

// The file image and its parse, for tests and tools.
Bytes ParamFileImage(const ParamSet& set);
// After a load: InputType = INP value; ActiveRange from FR-L/FR-H (inputs below 30) or
// SL-L/SL-H with the raw range of the sensor row (linear), decimals = DP-P value; ModelName
// from the ModelIndex name list.
void ReestablishDerivedState(ParamSet& set);
