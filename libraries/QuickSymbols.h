// The quick-symbol texts: the user's own texts of the symbols, by Codes
// item index, in place of the items' names; kept in the registry between
// runs.
#pragma once

#include <map>

#include "platform/base/CString.h"

// The entries the user has set, in ascending index order.
const std::map<int, CString>& GetQuickSymbolTable();

// The entry of the index, or the default text when there is none.
CString GetQuickSymbolText(int index);
// The Name of the Codes item's template (the item's name when the template
// has none); empty for an index outside the Codes items or without the
// library.
CString GetDefaultSymbolText(int index);
// An empty text is an entry too: it does not fall back to the default.
void SetQuickSymbolText(int index, const CString& text);
void RestoreQuickSymbolText(int index);
void RestoreAllQuickSymbolTexts();

// Adds the REG_SZ values of QuickSymbolsKey whose names are a Codes item
// index in decimal ("%d" of a number below the item count) and whose name
// and data fit 32 and 256 bytes; nothing when the key is missing. Other
// values are skipped.
void LoadQuickSymbols();
// Writes one value per entry, then deletes the key's other values. A write
// that fails leaves the values already there and answers false.
bool SaveQuickSymbols();

// Under HKEY_CURRENT_USER.
inline constexpr const char* QuickSymbolsKey = "Software\\Brightfold\\Tessivo\\QuickSymbols";
