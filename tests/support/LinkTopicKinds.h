// Topics whose text block knows its text figure, as the real text block
// does, for tests of hyperlinks, icons and outline cells; and the
// program's own resources installed for the length of a test.
#pragma once

#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

namespace link_kinds {

using namespace mapobject_kinds;

struct OwnedTextBlock : FakeTextBlock {
  CMapObject* GetOwnerShape() override { return owner; }
  CMapObject* owner = nullptr;
};

// A topic group of an element type whose body group holds the text figure
// (a box with the text block), so that body and figure are two objects.
struct LinkedTopic {
  LinkedTopic(TestGroup& parent, int elementType, int id) {
    topic = parent.Add<TestGroup>(id);
    topic->SetElementType(elementType);
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    body = topic->Add<TestGroup>();
    figure = body->Add<TestBox>();
    figure->m_pText = &text;
    text.owner = figure;
  }
  OwnedTextBlock text;
  TestGroup* topic = nullptr;
  TestGroup* body = nullptr;
  TestBox* figure = nullptr;
};

// The compiled string table and bitmaps while the object lives.
struct ProgramResources {
  ProgramResources() { AfxSetResourceTables(&TessivoResourceTables()); }
  ~ProgramResources() { AfxSetResourceTables(nullptr); }
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;
};

}  // namespace link_kinds
