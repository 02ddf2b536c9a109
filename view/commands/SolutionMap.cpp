// The map of the solution-finding assistant: the factor tree on the left, a
// box listing the barriers in the middle, the goal frame with its picture on
// the right, and one arrow per solution across the box from the tree's
// central theme to the goal.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/StructureSupport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/Locale.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "resources/resource.h"
#include "view/commands/GenerationStep.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The order matters: BuildSolutionMap takes index 0 as the box, 1 as the arrow and 2 as the goal
// frame. The same name is put into the prompt when a master is missing.
constexpr const char* kMasterNames[] = {"Barriers", "Solutions", "GOAL"};

// The count goes up even when there is no progress window, so callers pass a null progress without
// a check of their own.
void Step(int& steps, IProgressStepper* progress) {
  ++steps;
  if (progress != nullptr) progress->StepIt();
}

// Dereferences without a check, so it is only for objects that have transform cells.
CShapeCellBlock& Cells(CMapObject* object) { return *object->GetTransformCells(); }

// Null when the first text block is absent or of another type. The two size helpers below then
// give 0, and SetTextOf does nothing.
CTextBlock* TextOf(CMapObject* object) { return dynamic_cast<CTextBlock*>(object->GetTextBlock(0)); }

double TextWidthOf(CMapObject* object) {
  const CTextBlock* text = TextOf(object);
  return text != nullptr ? text->TextWidth.GetValue() : 0.0;
}

double TextHeightOf(CMapObject* object) {
  const CTextBlock* text = TextOf(object);
  return text != nullptr ? text->TextHeight.GetValue() : 0.0;
}

// A value written over whatever formula the cell held, announced to the
// open batch edit.
void SetValue(CPageContext* context, CMapObject* object, CCell& cell, double value) {
  // The cell gets its value before the announcements, so whatever reacts to them finds the new
  // value already there.
  object->ClearCellFormulaSetValue(&cell, value);
  context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}

// The format is the leading part of the formula, such as "Width*", and the number follows it. The
// cell is evaluated at once, before the change is announced.
void SetFormula(CPageContext* context, CMapObject* object, CCell& cell, const char* format, double value) {
  topic_formulas::WriteFormula(object, cell, topic_formulas::FormatNumber(format, value));
  cell.ForceEvaluate();
  context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}

// The text set through the text block, its text cell announced.
void SetTextOf(CPageContext* context, CMapObject* object, const CString& words, const BYTE* charset) {
  CTextBlock* text = TextOf(object);
  if (text == nullptr) return;
  text->SetText(words, charset, nullptr);
  // The change is announced for the shape that owns the text block, which need not be the object
  // passed in; object stands in only when the block names no owner.
  CMapObject* owner = text->GetOwnerShape();
  if (owner == nullptr) owner = object;
  context->CellChanged(&text->TheText, owner);
  owner->MarkCellChanged(&text->TheText);
}

// Glues one end of a line to a connection point made on target where the
// end lies, so that the end follows target.
void GlueEndToNewPoint(CPageContext* context, CMapObject* line, CMapObject* target, bool begin) {
  // Line ends are stored in the frame of the line's group, while the connection point is asked for
  // in the enclosing frame, so the end is mapped first. A line without a group uses the default
  // transform.
  CMapObject* group = line->GetOwningGroup();
  const CPointTransform frame = group != nullptr ? group->GetLocalFrame() : CPointTransform();
  const CDoublePoint end =
      begin ? CDoublePoint(line->PeekLineEnds().BeginX.GetValue(), line->PeekLineEnds().BeginY.GetValue())
            : CDoublePoint(line->PeekLineEnds().EndX.GetValue(), line->PeekLineEnds().EndY.GetValue());
  const int index = target->AddConnectionPointAt(frame.MapToEnclosing(end));
  CConnectionPointRow* row = target->GetConnectionPoint(index);
  // Without a row there is nothing to link to, so the end stays unglued and no connection is
  // registered.
  if (row == nullptr) return;
  (begin ? line->m_pGluedBegin : line->m_pGluedEnd) = target;
  (begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd) = 0;
  (begin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd).SetLinkedCell(&row->X);
  (begin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY).SetLinkedCell(&row->Y);
  context->AddConnection(line, target);
}

// The objects the assistant handed over and that will not reach the page.
void FreeHandedObjects(CTopicTree* tree, CMapObject* goal) {
  // Goal may be null here, as delete accepts that. The tree's payloads are freed one by one below,
  // so goal must not also be the payload of a node.
  delete goal;
  if (tree == nullptr) return;
  // Walks the tree with an explicit stack instead of recursion, so a deep tree does not use up the
  // call stack.
  std::vector<CTopicTreeNode*> pending{tree->GetRoot()};
  while (!pending.empty()) {
    CTopicTreeNode* node = pending.back();
    pending.pop_back();
    delete static_cast<CMapObject*>(node->GetPayload());
    for (int i = 0; i < node->GetSize(); ++i) pending.push_back(node->GetChild(i));
  }
  // The child nodes go only after the walk, which still reads them to find further payloads.
  tree->GetRoot()->RemoveChildren(nullptr);
}

// The drawing's arrangement mode for the length of a scope, put back on
// every way out.
class ArrangeModeScope {
 public:
  // The old mode is read in the initialiser list, before the body sets the new one; the other way
  // round the destructor would put back the new mode.
  ArrangeModeScope(CPageContext* context, int mode)
      : m_Context(context), m_Saved(context->GetDrawing()->GetArrangementMode()) {
    m_Context->SetArrangeMode(mode);
  }
  ~ArrangeModeScope() { m_Context->SetArrangeMode(m_Saved); }
  // A copy would put the saved mode back a second time, at the end of its own scope.
  ArrangeModeScope(const ArrangeModeScope&) = delete;
  ArrangeModeScope& operator=(const ArrangeModeScope&) = delete;

 private:
  CPageContext* m_Context;
  int m_Saved;
};

}  // namespace

// Takes over goal and the tree's payloads: an early return frees them, otherwise they go to the
// page. The steps depend on each other: text is set first because its measured size decides the
// box, the box decides where the arrows run, the arrows decide where the tree and the goal frame
// stand and how tall they must be, and gluing comes last.
void CPlexarView::BuildSolutionMap(CTopicTree* tree, CMapObject* goal, const CStringArray& barriers,
                                   const CStringArray& solutions) {
  CPlexarDoc* document = GetDocument();
  CTopicTreeNode* rootNode = tree != nullptr ? tree->GetRoot() : nullptr;
  auto* root = rootNode != nullptr ? static_cast<CMapObject*>(rootNode->GetPayload()) : nullptr;
  if (document == nullptr || m_pRootGroup == nullptr || m_pPageContext == nullptr || root == nullptr ||
      goal == nullptr) {
    FreeHandedObjects(tree, goal);
    return;
  }
  // Every master is there before anything enters the page: a missing one
  // leaves the page as it was.
  CMapObject* masters[3] = {};
  for (int i = 0; i < 3; ++i) {
    masters[i] = FindBranchTemplate(kMasterNames[i]);
    if (masters[i] != nullptr) continue;
    CString text = LoadText(IDS_SOLUTION_MASTER_MISSING);
    text.Replace("%1", kMasterNames[i]);
    ShowPrompt(text, CString(), MB_OK | MB_ICONEXCLAMATION);
    FreeHandedObjects(tree, goal);
    return;
  }
  CMapObject* const solutionMaster = masters[1];
  const int m = solutions.GetSize();
  // The clones stay owned here until enter releases each one to the root group, so leaving before
  // that frees them.
  std::unique_ptr<CMapObject> box(masters[0]->Clone());
  std::unique_ptr<CMapObject> frameOwner(masters[2]->Clone());
  std::vector<std::unique_ptr<CMapObject>> arrowOwners;
  for (int i = 0; i < m; ++i) arrowOwners.emplace_back(solutionMaster->Clone());

  CWaitCursor wait;
  CPageContext* context = m_pPageContext;
  const int n = rootNode->CountNodes();
  std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(GetSafeHwnd());
  if (progress != nullptr) {
    progress->SetText(LoadText(IDS_GENERATE_MAP));
    progress->SetRange(0, 3 * n + m + 1);
  }
  int steps = 0;
  CDoublePoint centre;
  context->GetPageCentre(&centre);
  BYTE charset = 0;
  GetLocaleCharset(GetUserDefaultLCID(), charset);

  {
    // The undo step and the hold on page updates last until this block closes; the layout and the
    // pending updates are requested only after it.
    CGenerationStep undoStep(*document, *m_pRootGroup);
    CPageUpdatesHeld held(context->GetCurrentPage());
    CDrawing& drawing = document->m_Drawing;
    const CPointTransform identity;

    // The arrows enter from the middle one upward, then the lower ones.
    const int half = m > 0 ? (m - 1) / 2 : -1;
    // With five solutions half is 2 and the order is 2, 1, 0, 3, 4; with four, half is 1 and the
    // order is 1, 0, 2, 3. Without solutions half is -1 and both loops do nothing.
    std::vector<int> arrowOrder;
    for (int i = half; i >= 0; --i) arrowOrder.push_back(i);
    for (int i = half + 1; i < m; ++i) arrowOrder.push_back(i);

    CMapObject* b = box.get();
    // The box is not in the page yet, so its cells are written directly, without the announcements
    // SetValue makes.
    b->ClearCellFormulaSetValue(&Cells(b).OriginX, centre.x);
    b->ClearCellFormulaSetValue(&Cells(b).OriginY, centre.y);
    // Plain pointers are kept because the owners are emptied on entry. This list stays in the
    // order of the solutions, whatever order the arrows enter in.
    std::vector<CMapObject*> arrows;
    for (auto& owner : arrowOwners) arrows.push_back(owner.get());
    CMapObject* g = frameOwner.get();
    CMapObject* o = goal;

    CMapObjectArray placed;
    // Hands the object to the root group. A clone is released from its owner at that moment; goal
    // has no owner object and is passed with null. Group and page context are set before the id,
    // layer and transform.
    auto enter = [&](CMapObject* object, std::unique_ptr<CMapObject>* owner) {
      m_pRootGroup->AddChild(owner != nullptr ? owner->release() : object);
      object->SetGroup(m_pRootGroup);
      object->SetPageContext(context);
      object->AssignObjectId();
      object->SetLayer(drawing.GetCurrentLayer(), false, true);
      object->SetWorldTransform(&identity);
      placed.Add(object);
    };
    context->BeginCopyTable();
    enter(b, &box);
    for (int index : arrowOrder) enter(arrows[static_cast<size_t>(index)], &arrowOwners[static_cast<size_t>(index)]);
    enter(g, &frameOwner);
    enter(o, nullptr);
    // Binding waits until everything has entered, so that it covers the whole set.
    PlacedPointLocator::BindEach(placed, context);
    context->EndCopyTable();
    // Binding works out no geometry: an object the build never changes
    // again (the box without barriers) would keep an empty extent, which
    // the file stores, until a redo or an open worked it out.
    for (int i = 0; i < placed.GetSize(); ++i) placed[i]->RefreshGeometry();
    document->MergeFonts(placed, GetBranchesLibraryFonts());
    for (int i = 0; i < 1 + m; ++i) Step(steps, progress.get());

    {
      BatchEdit edit(context);
      // Without barriers the box keeps the text of its master. Otherwise a blank line separates
      // the entries, so "A" and "B" become "A\n\nB".
      if (barriers.GetSize() > 0) {
        CString words;
        for (int i = 0; i < barriers.GetSize(); ++i) {
          if (i > 0) words += "\n\n";
          words += barriers[i];
        }
        SetTextOf(context, b, words, &charset);
      }
      for (int i = 0; i < m; ++i) SetTextOf(context, arrows[static_cast<size_t>(i)], solutions[i], &charset);
    }
    Step(steps, progress.get());

    // The box is as wide as the widest solution's label needs.
    double w = Cells(b).Width.GetValue();
    // Starts from the master's width, so the box can only grow. A label 700 wide asks for 800.
    for (CMapObject* arrow : arrows) w = std::max(w, TextWidthOf(arrow) + 100);
    const CControlRow* s0First = solutionMaster->GetControlRow(0);
    const CControlRow* s0Second = solutionMaster->GetControlRow(1);
    // d is how far each arrow reaches past the box on either side. It comes from the arrow
    // master's first control point unless the box is widened; then it is a sixth of the new width,
    // so 900 gives 150.
    double d = s0First != nullptr ? s0First->X.GetValue() : 0.0;
    {
      BatchEdit edit(context);
      if (w != Cells(b).Width.GetValue()) {
        SetValue(context, b, Cells(b).Width, w);
        d = w / 6;
      }
    }
    // Measured after the width batch has closed, since a new width can change how the text wraps
    // and thus its height.
    if (TextHeightOf(b) > Cells(b).Height.GetValue()) {
      BatchEdit edit(context);
      SetValue(context, b, Cells(b).Height, TextHeightOf(b));
    }
    // Distance from the box's top or bottom edge inward to the nearest arrow line. A control point
    // at -60 and a text height of 40 give 60 - 20 = 40.
    const double f = (s0Second != nullptr ? std::fabs(s0Second->Y.GetValue()) : 0.0) - TextHeightOf(solutionMaster) / 2;

    const double bx = Cells(b).OriginX.GetValue();
    const double by = Cells(b).OriginY.GetValue();
    const double bw = Cells(b).Width.GetValue();
    const double bh = Cells(b).Height.GetValue();
    // With bx 1000, bw 600 and d 100 the arrows run from 600 to 1400, and the first control point
    // gets Width*0.125, which keeps it level with the box's edge.
    const double beginX = bx - bw / 2 - d;
    const double endX = bx + bw / 2 + d;
    {
      BatchEdit edit(context);
      for (CMapObject* arrow : arrows) {
        SetValue(context, arrow, arrow->LineEnds().BeginX, beginX);
        SetValue(context, arrow, arrow->LineEnds().EndX, endX);
        if (CControlRow* first = arrow->GetControlRow(0)) SetFormula(context, arrow, first->X, "Width*", d / (endX - beginX));
      }
    }
    // The first arrow's text height spaces all the rows; the check keeps arrows[0] from being read
    // when there are none.
    const double rowHeight = m > 0 ? TextHeightOf(arrows[0]) : 0.0;
    {
      BatchEdit edit(context);
      // With by 500, bh 400, f 40 and a row height of 30, four solutions put arrow 1 at 340 and
      // arrow 0 at 310, then arrow 2 at 660 and arrow 3 at 690. From the top they read in the
      // order given.
      double y = by - bh / 2 + f;
      for (int i = half; i >= 0; --i) {
        CMapObject* arrow = arrows[static_cast<size_t>(i)];
        SetValue(context, arrow, arrow->LineEnds().BeginY, y);
        SetValue(context, arrow, arrow->LineEnds().EndY, y);
        y -= rowHeight;
      }
      y = by + bh / 2 - f;
      for (int i = half + 1; i < m; ++i) {
        CMapObject* arrow = arrows[static_cast<size_t>(i)];
        // The lower arrows get their second control point on the opposite side of the line: Y -60
        // at height 120 becomes Height*0.5. A zero height would divide by zero, so the formula is
        // then left alone.
        if (CControlRow* second = arrow->GetControlRow(1)) {
          const double height = Cells(arrow).Height.GetValue();
          if (height != 0.0) SetFormula(context, arrow, second->Y, "Height*", -second->Y.GetValue() / height);
        }
        SetValue(context, arrow, arrow->LineEnds().BeginY, y);
        SetValue(context, arrow, arrow->LineEnds().EndY, y);
        y += rowHeight;
      }
    }

    // The factor tree, laid out to the left of the box.
    const CDoublePoint anchor(beginX - Cells(root).Width.GetValue() / 2, centre.y);
    {
      // The mode applies to the tree's layout only and is put back before the sizing below.
      ArrangeModeScope left(context, 1);
      BuildMapRoot(tree, identity, anchor, steps, progress.get(), 1);
    }

    double h = bh;
    // Twice the reach from the box's middle to the topmost arrow, with 50 added: by 500 and an
    // arrow at 310 give (190 + 50) * 2 = 480. The root and the goal frame are raised to this
    // height, never lowered.
    if (m > 0) h = (by - arrows[0]->PeekLineEnds().BeginY.GetValue() + 50) * 2;
    if (Cells(root).Height.GetValue() < h) {
      BatchEdit edit(context);
      SetValue(context, root, Cells(root).Height, h);
    }

    {
      BatchEdit edit(context);
      // The goal's words move to the frame. They must be read before the goal's own text is
      // emptied on the second line.
      if (CTextBlock* goalText = TextOf(o)) {
        SetTextOf(context, g, goalText->GetText(), &charset);
        SetTextOf(context, o, CString(), nullptr);
      }
      SetValue(context, g, Cells(g).OriginY, by);
      // Puts the frame's centre half its width beyond endX, so the arrows end at its near side.
      SetValue(context, g, Cells(g).OriginX, bx + bw / 2 + d + Cells(g).Width.GetValue() / 2);
      if (Cells(g).Height.GetValue() < h) SetValue(context, g, Cells(g).Height, h);
    }
    {
      BatchEdit edit(context);
      const double width = Cells(o).Width.GetValue();
      // The picture becomes 0.8 of the frame's width and its height follows in proportion: 200
      // wide in a frame of 400 gives a ratio of 1.6 and a width of 320. A zero width keeps the
      // ratio at 1 and avoids the division.
      const double ratio = width > 0.0 ? 0.8 * Cells(g).Width.GetValue() / width : 1.0;
      const double height = Cells(o).Height.GetValue() * ratio;
      SetValue(context, o, Cells(o).Width, width * ratio);
      SetValue(context, o, Cells(o).Height, height);
      // This batch opens after the frame's has closed, so the frame's text height and transform
      // are read with its new text, size and position.
      CDoublePoint below;
      g->LocalToWorld(&below, CDoublePoint(Cells(g).Width.GetValue() * 0.5,
                                           Cells(g).LocPinY.GetValue() + TextHeightOf(g) / 2));
      SetValue(context, o, Cells(o).OriginX, Cells(g).OriginX.GetValue());
      SetValue(context, o, Cells(o).OriginY, below.y - height / 2);
      o->SetElementType(element_type::CentralTheme);
    }

    {
      BatchEdit edit(context);
      // Gluing comes after the last move or resize, because each connection point is made where
      // the arrow's end lies at that moment. Begins go to the root, ends to the frame.
      for (CMapObject* arrow : arrows) {
        GlueEndToNewPoint(context, arrow, root, true);
        GlueEndToNewPoint(context, arrow, g, false);
      }
    }
    Step(steps, progress.get());
  }

  context->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = context->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  document->SetModifiedFlag(TRUE);
  document->RedrawAllViews(FALSE, TRUE);
  // The progress window closes before the view changes to show the whole map.
  progress.reset();
  OnViewWholeMap();
}
