// What the symbols bar needs of the active map or outline view: which
// symbols the selected topics carry, and adding or removing one of them.
// The map view and the outline view implement it.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class ISymbolsBarView {
 public:
  virtual ~ISymbolsBarView() = default;
  // disabled stays TRUE while no selected topic can carry symbols;
  // topicCount is the number of selected topics, counts one counter per
  // Codes item with the selected topics carrying its symbol.
  virtual void GetSymbolState(BOOL& disabled, int& topicCount, std::vector<int>& counts) = 0;
  // The symbol of that number onto every selected topic without it.
  virtual void AddSymbol(int symbolNumber) = 0;
  // The symbol of that number off every selected topic.
  virtual void RemoveSymbol(int symbolNumber) = 0;
};

// A click on the symbols bar's cell for the symbol of that number: off
// every selected topic when they all carry it, else onto those without it;
// nothing while no selected topic can carry symbols. The view's own counts
// decide, not the ones the bar showed at its last idle update.
void ClickSymbolCell(ISymbolsBarView& view, int cell, int symbolNumber);
