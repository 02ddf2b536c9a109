// Topic maps for the ordering, sorting and numbering tests: topics with a
// text and symbols of their own, hung under a theme or a topic with their
// branch ends where a test wants them, so that ordering by position gives a
// known order.
#pragma once

#include <string>
#include <vector>

#include "objects/mapobject/MapObjectRows.h"
#include "tests/support/FakeSymbolTable.h"
#include "tests/support/TopicMapKinds.h"

namespace ordering_scene {

using namespace topic_kinds;

// Priority codes 3, 2, 1 are Codes items 8, 9, 10; numbers 1..9 are items
// 37..45.
constexpr int kNoPriority = 0;
constexpr int kNoNumber = 10;

// A topic whose plain text a test sets; its first member is the body that
// carries the symbols.
class TextTopic : public TestGroup {
 public:
  CString GetText() override { return text; }
  CMapObject* Clone() const override { return new TextTopic; }
  CString text;
};

struct OrderMap : TopicPage {
  OrderMap() {
    theme = root.Add<TextTopic>(1);
    theme->SetElementType(1);
  }

  // A topic under parent whose branch leaves at (0, 0) and ends at (100,
  // y): on the right, so that its place among its siblings is its y. A
  // null parent leaves it unlinked.
  TextTopic* AddTopic(CMapObject* parent, const char* text, double y, int priority = kNoPriority,
                      int number = kNoNumber) {
    auto* topic = root.Add<TextTopic>(nextId++);
    topic->SetElementType(parent == theme ? 3 : 2);
    topic->text = text;
    auto* body = topic->Add<TestGroup>();
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    topic->GetControlRow(1)->X.SetDouble(100);
    topic->GetControlRow(1)->Y.SetDouble(y);
    if (priority != kNoPriority) body->Add<TestBox>()->SetElementType(Symbol(11 - priority));
    if (number != kNoNumber) body->Add<TestBox>()->SetElementType(Symbol(36 + number));
    if (parent != nullptr) parent->AddChild(topic, false, nullptr);
    return topic;
  }

  // The element type of the symbol of Codes item `item`.
  int Symbol(int item) { return symbols.Enter(item, item); }

  static std::vector<std::string> Texts(const CMapObjectArray& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetSize(); ++i) texts.emplace_back(static_cast<const char*>(list[i]->GetText()));
    return texts;
  }
  std::vector<std::string> ChildTexts(CMapObject* parent) { return Texts(parent->m_Children); }

  FakeSymbolTable symbols;
  TextTopic* theme = nullptr;
  int nextId = 2;
};

}  // namespace ordering_scene
