// The step kinds of the round-trip harness: the map's commands as a user
// gives them, each through the view's message map, the in-place editor's
// keys or the mouse on the view's window. The table's order is the fuzz
// target's numbering: new kinds go at its end.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/VirtualKeys.h"
#include "tests/support/RoundTripDriver.h"

namespace round_trip {

namespace command {
constexpr UINT AddBranch = 1237;
constexpr UINT AddTopic = 35195;
constexpr UINT AddSubtopic = 35196;
constexpr UINT RemoveTopic = 35197;
constexpr UINT Outdent = 35198;
constexpr UINT Indent = 35199;
constexpr UINT MoveUp = 35200;
constexpr UINT MoveDown = 35201;
constexpr UINT EditText = 32851;
constexpr UINT Delete = 32775;
constexpr UINT Undo = 57643;
constexpr UINT Redo = 57644;
constexpr UINT Bold = 1176;
constexpr UINT Italic = 1177;
constexpr UINT EnterAddTopic = 33422;
constexpr UINT TurnIntoTheme = 33419;
constexpr UINT Underline = 1178;
constexpr UINT FontSizeUp = 1173;
constexpr UINT FontSizeDown = 1174;
constexpr UINT FlipHorizontal = 32792;
constexpr UINT FlipVertical = 32793;
constexpr UINT RotateLeft = 32785;
constexpr UINT RotateRight = 32784;
constexpr UINT BringToFront = 32782;
constexpr UINT SendToBack = 32783;
constexpr UINT BringForward = 33035;
constexpr UINT SendBackward = 33034;
constexpr UINT Group = 32779;
constexpr UINT Ungroup = 32780;
constexpr UINT Copy = 57634;
constexpr UINT Cut = 57635;
constexpr UINT Paste = 57637;
constexpr UINT Duplicate = 32820;
constexpr UINT FirstArrangeMode = 33387;  // five modes
constexpr UINT FirstBranchOrder = 35244;  // six orders
constexpr UINT FirstBranchForm = 35147;   // fifteen forms
constexpr UINT AutoNumbering = 35233;
constexpr UINT SortBranches = 34819;
}  // namespace command

namespace steps {

// Words a step types, picked by its number.
inline const char* Word(int number) {
  static const char* const words[] = {"Plan", "Budget review", "x", "Q3 figures", "Team", "A longer topic text"};
  return words[static_cast<std::size_t>(number) % (sizeof words / sizeof words[0])];
}

// Selects the topic a picks and gives command; a new topic's text is then
// open, and b decides whether a word is typed into it.
inline bool AddWith(Session& s, const Step& step, UINT id, bool skipThemes) {
  CMapObject* target = s.Pick(step.a, skipThemes);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(id)) return false;
  if (step.b % 2 == 0 && s.Editor() != nullptr) s.Driver().TypeText(s.Editor(), Word(step.b / 2));
  s.CommitText();
  return true;
}

// Opens the picked topic's text, moves the caret to its end and types.
inline bool TypeText(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  // b's low bit: replace everything, or add at the end.
  if (step.b % 2 == 1) s.Driver().PressKey(s.Editor(), VK_END);
  s.Driver().TypeText(s.Editor(), Word(step.b / 2));
  s.CommitText();
  return true;
}

// Types a word, then makes its first half bold or italic: two runs.
inline bool FormatText(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a);
  if (target == nullptr) return false;
  s.Select({target});
  if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
  s.Driver().TypeText(s.Editor(), "Bold and plain");
  auto* editor = s.View()->m_pTextEditor;
  editor->SetSel(0, 4 + step.b % 5);
  s.Pump();
  s.View()->SendMessage(WM_COMMAND, step.b % 2 == 0 ? command::Bold : command::Italic, 0);
  s.Pump();
  s.CommitText();
  return true;
}

inline bool CommandOnTopic(Session& s, const Step& step, UINT id, bool skipThemes) {
  CMapObject* target = s.Pick(step.a, skipThemes);
  if (target == nullptr) return false;
  s.Select({target});
  return s.Command(id);
}

// Two topics selected, then Delete: the selection goes at once.
inline bool DeleteSelection(Session& s, const Step& step) {
  CMapObject* first = s.Pick(step.a, true);
  CMapObject* second = s.Pick(step.b, true);
  if (first == nullptr) return false;
  s.Select({first, second});
  return s.Command(command::Delete);
}

// Drags the picked topic (with its sub-tree) by an offset b chooses.
inline bool MoveTopic(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a, true);
  if (target == nullptr) return false;
  s.Select({});
  const CDoublePoint from = Session::PinOf(target);
  const double dx = ((step.b % 7) - 3) * 90.0;
  const double dy = (((step.b / 7) % 7) - 3) * 60.0;
  s.Drag(from, CDoublePoint(from.x + dx, from.y + dy));
  return true;
}

// Drags the picked topic onto another, which becomes its parent.
inline bool DropOnTopic(Session& s, const Step& step) {
  CMapObject* moved = s.Pick(step.a, true);
  CMapObject* target = s.Pick(step.b);
  if (moved == nullptr || target == nullptr || moved == target) return false;
  s.Select({});
  s.Drag(Session::PinOf(moved), Session::PinOf(target));
  return true;
}

// One of a few commands, b picking which, on the topic a picks.
inline bool OneOfOnTopic(Session& s, const Step& step, std::initializer_list<UINT> ids, bool skipThemes) {
  const std::vector<UINT> list(ids);
  return CommandOnTopic(s, step, list[static_cast<std::size_t>(step.b) % list.size()], skipThemes);
}

// One of a run of commands, b picking which, with nothing selected.
inline bool OneOfOnMap(Session& s, const Step& step, UINT first, int count) {
  s.Select({});
  return s.Command(first + static_cast<UINT>(step.b % count));
}

// Selects the topic a picks, then copies or cuts it and pastes it back
// (b: copy and paste, cut and paste, cut alone).
inline bool ClipboardStep(Session& s, const Step& step) {
  CMapObject* target = s.Pick(step.a, true);
  if (target == nullptr) return false;
  s.Select({target});
  const int variant = step.b % 3;
  if (!s.Command(variant == 0 ? command::Copy : command::Cut)) return false;
  if (variant == 2) return true;
  s.Select({});
  return s.Command(command::Paste);
}

// Groups the two topics a and b pick, or ungroups what a picks.
inline bool GroupStep(Session& s, const Step& step) {
  CMapObject* first = s.Pick(step.a, true);
  if (first == nullptr) return false;
  if (step.b % 2 == 1) {
    s.Select({first->GetOwningGroup() != s.Root() ? first->GetOwningGroup() : first});
    return s.Command(command::Ungroup);
  }
  CMapObject* second = s.Pick(step.b / 2, true);
  if (second == nullptr || second == first) return false;
  s.Select({first, second});
  return s.Command(command::Group);
}

}  // namespace steps

// The kinds every sequence draws from, weighted toward what users do most.
inline std::vector<StepKind> DefaultStepKinds() {
  using namespace steps;
  return {
      {"AddMainTopic", 6, [](Session& s, const Step& t) { return AddWith(s, t, command::AddBranch, false); }},
      {"AddSubtopic", 6, [](Session& s, const Step& t) { return AddWith(s, t, command::AddSubtopic, false); }},
      {"AddSibling", 5, [](Session& s, const Step& t) { return AddWith(s, t, command::AddTopic, true); }},
      {"TypeText", 6, TypeText},
      {"FormatText", 2, FormatText},
      {"Delete", 2, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Delete, true); }},
      {"RemoveTopic", 2, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::RemoveTopic, true); }},
      {"DeleteSelection", 1, DeleteSelection},
      {"MoveTopic", 4, MoveTopic},
      {"DropOnTopic", 2, DropOnTopic},
      {"MoveUp", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::MoveUp, true); }},
      {"MoveDown", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::MoveDown, true); }},
      {"Indent", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Indent, true); }},
      {"Outdent", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Outdent, true); }},
      {"AddFreeTopic", 1, [](Session& s, const Step& t) {
         s.Select({});
         if (!s.Command(command::EnterAddTopic)) return false;
         if (t.b % 2 == 0 && s.Editor() != nullptr) s.Driver().TypeText(s.Editor(), Word(t.b / 2));
         s.CommitText();
         return true;
       }},
      {"TurnIntoTheme", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::TurnIntoTheme, true); }},
      {"Undo", 2, [](Session& s, const Step&) { return s.Command(command::Undo); }},
      {"Redo", 1, [](Session& s, const Step&) { return s.Command(command::Redo); }},
      // Kinds added after the first table: the fuzz corpus numbers them from here.
      {"UnderlineOrSize", 1, [](Session& s, const Step& t) {
         return OneOfOnTopic(s, t, {command::Underline, command::FontSizeUp, command::FontSizeDown}, false);
       }},
      {"FlipOrRotate", 1, [](Session& s, const Step& t) {
         return OneOfOnTopic(s, t, {command::FlipHorizontal, command::FlipVertical, command::RotateLeft,
                                    command::RotateRight}, false);
       }},
      {"Stacking", 1, [](Session& s, const Step& t) {
         return OneOfOnTopic(s, t, {command::BringToFront, command::SendToBack, command::BringForward,
                                    command::SendBackward}, false);
       }},
      {"GroupOrUngroup", 1, GroupStep},
      {"Clipboard", 2, ClipboardStep},
      {"Duplicate", 1, [](Session& s, const Step& t) { return CommandOnTopic(s, t, command::Duplicate, true); }},
      {"ArrangeMap", 1, [](Session& s, const Step& t) { return OneOfOnMap(s, t, command::FirstArrangeMode, 5); }},
      {"BranchOrder", 1, [](Session& s, const Step& t) { return OneOfOnMap(s, t, command::FirstBranchOrder, 6); }},
      {"BranchForm", 1, [](Session& s, const Step& t) {
         CMapObject* target = s.Pick(t.a, true);
         if (target == nullptr) return false;
         s.Select({target});
         return s.Command(command::FirstBranchForm + static_cast<UINT>(t.b % 15));
       }},
      {"Numbering", 1, [](Session& s, const Step&) {
         s.Select({});
         return s.Command(command::AutoNumbering);
       }},
      {"SortBranches", 1, [](Session& s, const Step&) {
         s.Select({});
         return s.Command(command::SortBranches);
       }},
      // A text long enough to wrap a topic into lines, or to grow a theme's
      // box: its neighbours move away, the theme's branches move out.
      {"TypeLongText", 1, [](Session& s, const Step& t) {
         CMapObject* target = s.Pick(t.a);
         if (target == nullptr) return false;
         s.Select({target});
         if (!s.Command(command::EditText) || s.Editor() == nullptr) return false;
         s.Driver().TypeText(s.Editor(), "A long text typed at once that wraps into more lines than one of its box");
         s.CommitText();
         return true;
       }},
  };
}

}  // namespace round_trip
