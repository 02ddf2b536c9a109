// The table from a symbol's element type to its item in the built-in Codes
// library: declared here for the topics that ask which symbols they carry,
// filled and installed by the symbols subsystem when the libraries load.
#pragma once

class CFontMap;

class ISymbolTable {
 public:
  virtual ~ISymbolTable() = default;
  // The smallest value of the symbol table (0 or below): element type t is
  // found at entry t - 50 - GetBaseCount().
  virtual int GetBaseCount() const = 0;
  virtual int GetEntryCount() const = 0;
  // The Codes item index of an entry, or -1 for none. Only called with
  // 0 <= index < GetEntryCount().
  virtual int GetEntry(int index) const = 0;
  // The font table of the Codes library, which the fonts of objects made
  // from its items are mapped from; null while it is not loaded.
  virtual const CFontMap* GetCodesFontTable() const { return nullptr; }
};

// The process-wide table; null until the symbols subsystem installs one,
// and null again when it is released.
ISymbolTable* GetSymbolTable();
void SetSymbolTable(ISymbolTable* table);

// The Codes item index of a symbol's element type; -1 without a table, for
// an entry outside the table and for an entry that names no item.
int GetSymbolItemIndex(int elementType);
