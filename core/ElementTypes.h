// The element type of a map object (the high word of its type word) says
// what the object is in a mind map. Every structure operation picks its
// targets by these tests.
#pragma once

namespace element_type {

constexpr int CentralTheme = 1;
constexpr int TextBox = 4;
constexpr int NumberMark = 18;
constexpr int Relationship = 21;
constexpr int TaskMarker = 22;
constexpr int Attachment = 24;
constexpr int FirstSymbol = 25;

// Topics cloned from a branch master: the only objects that removing,
// moving, indenting, outdenting and numbering act on.
constexpr bool IsBranchTopic(int type) { return type >= 2 && type <= 17; }
// The sub-branch forms; a topic added under one takes its parent's line and
// text formats as well.
constexpr bool IsSubBranchTopic(int type) { return type == 2 || type == 5 || type == 6 || type == 17; }
// The main-branch forms.
constexpr bool IsMainBranchTopic(int type) { return type == 3 || (type >= 7 && type <= 16); }
constexpr bool IsCentralTheme(int type) { return type == CentralTheme; }
constexpr bool IsRelationship(int type) { return type == Relationship; }
constexpr bool IsNumberMark(int type) { return type == NumberMark; }
// Symbols added to topics.
constexpr bool IsSymbol(int type) { return type >= FirstSymbol; }
// What hangs on a topic's body beside its text: the number mark, the task
// marker and the symbols. Their texts are never the text of the group that
// holds them.
constexpr bool IsTopicDecoration(int type) { return type == NumberMark || type == TaskMarker || IsSymbol(type); }

// The master of the built-in Branches library that a topic of this element
// type is cloned from; null where the table has no entry.
const char* BranchMasterName(int type);
// The element type whose master has this name (case-sensitive), or -1.
int BranchMasterType(const char* name);
// One above the highest element type with a master.
constexpr int BranchMasterCount = 22;

}  // namespace element_type
