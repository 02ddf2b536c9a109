// What the application's imports and assistants ask of a document's map
// view: its pages and the builders that make a map from outside data. The
// map view implements it; tests give a double.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDocument;
class CTopicTree;

class IMapBuilderView {
 public:
  virtual ~IMapBuilderView() = default;

  // ---- pages ----
  // Appends a page and makes it current; a null name gives a generated one.
  virtual void AddPage(LPCTSTR name) = 0;
  // The page must exist.
  virtual void GoToPage(int index) = 0;
  virtual void OnFirstPage() = 0;
  // Deletes the current page's top-level objects, without undo; objects
  // locked against deletion stay.
  virtual void ClearPage() = 0;

  // ---- builders, each on the current page ----
  virtual void BuildFromIndentedOutline(const CString& text) = 0;
  // FALSE, having built nothing, when the text is not a numbered outline.
  virtual BOOL BuildFromNumberedOutline(const CString& text) = 0;
  // The map of the solution-finding assistant's answers.
  virtual void BuildFromSolutionTree(CTopicTree* tree) = 0;
};

// The first of the document's views that builds maps; null without one.
IMapBuilderView* GetMapBuilderView(CDocument* document);
