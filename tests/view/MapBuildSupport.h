// Map windows whose page grows topics from the real Branches masters
// through the structure controller: the window itself, for the selection,
// map command and topic tests, and boxes and a central theme with two main
// topics on it, for the outline, text-note and legend tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/CCmdUI.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"

namespace map_build {

// Built-in libraries without a single master, as when the Branches file
// lost them; installed while it lives.
struct NoBuiltInLibraries : IBuiltInLibraries {
  NoBuiltInLibraries() : previous(SetBuiltInLibraries(this)) {}
  ~NoBuiltInLibraries() override { SetBuiltInLibraries(previous); }
  CMapObject* FindBranchTemplate(const char*) override { return nullptr; }
  CShapeLibrary* GetBranchesLibrary() override { return nullptr; }
  const CFontMap* GetBranchesLibraryFonts() override { return nullptr; }
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}
  IBuiltInLibraries* previous;
};

inline std::string TextOf(CMapObject* object) {
  auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
  return block != nullptr ? block->GetText().Str() : std::string("<no text block>");
}

// A map window whose view shows page 0 bound by hand, with map operations
// on the document and the view and the real Branches masters to grow
// topics from.
class MapOperationsFixture : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_TRUE(m_masters.Loaded());
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
    m_ops = InstallMapOperations();
  }
  void TearDown() override {
    m_view->ClearSelection(-1);
    RemoveMapOperations(m_ops);
    MapViewFixture::TearDown();
  }

  void Select(std::initializer_list<CMapObject*> objects) {
    m_view->ClearSelection(-1);
    for (CMapObject* object : objects) m_view->AddToSelection(object, 1, 1);
  }
  void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }

  branch_masters::BranchMasters m_masters;
  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
  CMapOperations* m_ops = nullptr;
};

// Boxes on that page, and a central theme with two main topics grown by
// the operations.
class MapBuildFixture : public MapOperationsFixture {
 protected:
  CShapeObject* AddBox(double x, double y, double w = 40, double h = 20) {
    CShapeObject* box = PlaceMember(m_root, new CShapeObject, x, y, w, h);
    shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, w, h), true);
    const CPointTransform frame = m_root->GetLocalFrame();
    box->SetWorldTransform(&frame);
    box->UpdateGeometry();
    box->UpdateHandlePoints();
    box->ComputeShadowRect();
    return box;
  }

  // A central theme (a box turned into one) with two main topics.
  void GrowTopics() {
    CShapeObject* box = AddBox(500, 400);
    m_first = m_ops->AddTopic(box, 1);
    ASSERT_NE(m_first, nullptr);
    m_second = m_ops->AddTopic(box, 1);
    ASSERT_NE(m_second, nullptr);
    m_theme = m_first->GetParent();
    ASSERT_NE(m_theme, nullptr);
    ASSERT_EQ(m_theme->GetElementType(), element_type::CentralTheme);
  }

  // The state the view's update handler gives command id.
  CCmdUI UpdateOf(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(m_view, FALSE);
    return ui;
  }

  CMapObject* m_theme = nullptr;
  CMapObject* m_first = nullptr;
  CMapObject* m_second = nullptr;
};

}  // namespace map_build
