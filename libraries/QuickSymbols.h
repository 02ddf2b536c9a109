// The texts of the quick symbols, by symbol number, kept in the registry
// between runs.
#pragma once

#include <map>

#include "platform/base/CString.h"

// The program's one table; the quick-symbols dialog edits it.
std::map<int, CString>& GetQuickSymbolTexts();

// Adds the texts kept under QuickSymbolsKey (REG_SZ values named by the
// symbol number in decimal); nothing when the key is missing. Values of
// another type or with another name are skipped.
void LoadQuickSymbols();
// Replaces the key by one value per text. False when the key could not be
// made or a value not written.
bool SaveQuickSymbols();

// Under HKEY_CURRENT_USER.
inline constexpr const char* QuickSymbolsKey = "Software\\Brightfold\\Tessivo\\QuickSymbols";
