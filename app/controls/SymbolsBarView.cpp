/*
 * Turns one click into at most one changing call on the view.
 */
#include "app/controls/SymbolsBarView.h"

void ClickSymbolCell(ISymbolsBarView& view, int cell, int symbolNumber) {
  BOOL disabled = TRUE;
  int topics = 0;
  std::vector<int> counts;
  view.GetSymbolState(disabled, topics, counts);
  if (topics <= 0 || disabled) return;
  // A cell outside counts reads as 0, which cannot equal the positive topics, so it adds.
  const int carrying = cell >= 0 && cell < static_cast<int>(counts.size()) ? counts[static_cast<size_t>(cell)] : 0;
  if (carrying == topics) {
    view.RemoveSymbol(symbolNumber);
  } else {
    view.AddSymbol(symbolNumber);
  }
}
