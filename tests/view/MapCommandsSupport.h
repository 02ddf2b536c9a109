// A map window whose page grows central themes and topics from the real
// Branches masters, for the tests of the map commands that arrange, format,
// sort, number and navigate: the commands go through the view's message map,
// and the progress windows they open are recorded.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/IProgressStepper.h"
#include "platform/ui/WinMessages.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapBuildSupport.h"

namespace map_commands {

// Every progress window opened while it lives: its text, range and steps.
class RecordedProgress : public IProgressWindows {
 public:
  struct Window {
    std::string text;
    int upper = -1;
    int steps = 0;
  };
  RecordedProgress() : m_previous(SetProgressWindows(this)) {}
  ~RecordedProgress() override { SetProgressWindows(m_previous); }
  RecordedProgress(const RecordedProgress&) = delete;
  RecordedProgress& operator=(const RecordedProgress&) = delete;

  std::unique_ptr<IProgressStepper> Open(HWND__*) override {
    windows.emplace_back();
    return std::make_unique<Stepper>(*this, windows.size() - 1);
  }

  std::vector<Window> windows;

 private:
  class Stepper : public IProgressStepper {
   public:
    Stepper(RecordedProgress& owner, size_t index) : m_owner(owner), m_index(index) {}
    void SetRange(int, int upper) override { m_owner.windows[m_index].upper = upper; }
    void SetText(const CString& text) override { m_owner.windows[m_index].text = static_cast<const char*>(text); }
    void StepIt() override { ++m_owner.windows[m_index].steps; }

   private:
    RecordedProgress& m_owner;
    size_t m_index;
  };
  IProgressWindows* m_previous;
};

// The page point of a topic's place (its second control point).
inline CDoublePoint Place(const CMapObject* topic) {
  CDoublePoint page;
  const CControlRow* row = topic->GetControlRow(1);
  if (row != nullptr) topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

// The text of a topic's number mark; "-" without one.
inline std::string NumberOf(CMapObject* topic) {
  CMapObject* mark = topic->FindMemberByElementType(18);
  return mark != nullptr ? std::string(static_cast<const char*>(mark->GetText())) : "-";
}

class MapCommandsFixture : public map_build::MapOperationsFixture {
 protected:
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  std::string UndoText() { return static_cast<const char*>(Undo()->GetUndoText()); }

  // A plain box in root (null: page 0's).
  CShapeObject* AddBox(double x, double y, CGroupObject* root = nullptr, double w = 40, double h = 20) {
    if (root == nullptr) root = m_root;
    CShapeObject* box = PlaceMember(root, new CShapeObject, x, y, w, h);
    shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, w, h), true);
    const CPointTransform frame = root->GetLocalFrame();
    box->SetWorldTransform(&frame);
    box->UpdateGeometry();
    box->ComputeShadowRect();
    return box;
  }

  // A central theme at (x, y) with mains main topics, the first of which
  // has subs sub-topics; the topics in m_mains and m_subs. Without topics
  // the box is made a theme by itself. root: as AddBox.
  CMapObject* GrowTheme(double x, double y, int mains, int subs, CGroupObject* root = nullptr) {
    m_mains.clear();
    m_subs.clear();
    CMapObject* theme = AddBox(x, y, root);
    m_ops->SetPageContext(m_context);
    if (mains == 0) return m_ops->MakeCentralTheme(theme);
    for (int i = 0; i < mains; ++i) m_mains.push_back(m_ops->AddTopic(theme, 1));
    for (int i = 0; i < subs; ++i) m_subs.push_back(m_ops->AddTopic(m_mains[0], 1));
    // The box became the theme through an object that stands for it.
    theme = m_mains[0]->GetParent();
    m_view->ClearSelection(-1);
    return theme;
  }

  RecordedProgress m_progress;
  std::vector<CMapObject*> m_mains;
  std::vector<CMapObject*> m_subs;
};

}  // namespace map_commands
