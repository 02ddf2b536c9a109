// Objects for the trees that maps are generated from: clones of the real
// Branches masters carrying a text, not yet on any page.
#pragma once

#include <string>

#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/mapstructure/BranchMasters.h"

namespace map_generation {

// Null when the library has no such master.
inline CMapObject* NewObject(const char* master, const char* text) {
  CMapObject* object = branch_masters::CloneMaster(master).release();
  if (object == nullptr) return nullptr;
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0))) block->SetText(CString(text), nullptr, nullptr);
  return object;
}

inline std::string TextOf(CMapObject* object) {
  auto* text = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
  return text != nullptr ? std::string(static_cast<const char*>(text->GetText())) : "";
}

}  // namespace map_generation
