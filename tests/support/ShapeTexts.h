// The texts an imported page shows, for the import tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"

// The non-empty texts of the shapes below object in drawing order, groups
// walked through.
inline std::vector<std::string> ShapeTextsInDrawingOrder(CMapObject* object) {
  std::vector<std::string> texts;
  std::function<void(CMapObject*)> walk = [&](CMapObject* at) {
    if (auto* shape = dynamic_cast<CShapeObject*>(at); shape != nullptr && shape->m_TextBlock != nullptr &&
                                                       !shape->m_TextBlock->GetText().IsEmpty())
      texts.emplace_back(shape->m_TextBlock->GetText().c_str());
    for (int i = 0; i < at->GetMemberCount(); ++i) walk(at->GetMember(i));
  };
  walk(object);
  return texts;
}
