// The unit and paper lists the Preferences and Document Properties pages
// show, in the order their indexes are stored, and filling a list that its
// dialog template brought empty.
#pragma once

#include <cstddef>

#include "app/controls/CDlgControl.h"

inline constexpr const char* kMeasureUnitNames[] = {
    "yards",           "feet, decimal",      "feet, decimal inches", "feet, fractional inches",
    "inches, decimal", "inches, fractional", "meters",               "centimeters",
    "millimeters",     "kilometers",         "miles"};
inline constexpr const char* kStandardPaperNames[] = {"Letter: 8,5in. x 11in.", "Folio:   8,5in. x 13in.",
                                                      "Legal:  8,5in. x 14in.", "Tabloid:  11in. x 17in."};
inline constexpr const char* kMetricPaperNames[] = {"A5:  148mm. x 210mm.",   "A4:  210mm. x 297mm.",
                                                    "A3:  297mm. x 420mm.  ", "A2:  420mm. x 594mm.  ",
                                                    "A1:  594mm. x 841mm.  ", "A0:  841mm. x 1189mm."};
inline constexpr const char* kFitPageCounts[] = {"1", "2", "4", "8", "16"};

template <std::size_t N>
void FillListIfEmpty(CDlgControl* list, const char* const (&entries)[N]) {
  if (list == nullptr || list->GetCount() > 0) return;
  for (const char* entry : entries) list->AddString(entry);
}
