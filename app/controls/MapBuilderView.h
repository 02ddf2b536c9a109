// What the application's new-map commands, imports and assistants ask of a
// document's map view: its pages, the central theme, and the builders that
// make a map from a picture, a topic tree or outside data. The map view
// implements it; tests give a double.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDocument;
class CMapObject;
class CTopicTree;

class IMapBuilderView {
 public:
  virtual ~IMapBuilderView() = default;

  // ---- pages ----
  // Appends a page and makes it current; a null name gives a generated one.
  virtual void AddNamedPage(LPCTSTR name) = 0;
  // The page must exist.
  virtual void GoToPage(int index) = 0;
  virtual void OnFirstPage() = 0;
  // Deletes the current page's top-level objects, without undo; objects
  // locked against deletion stay.
  virtual void ClearPage() = 0;

  // ---- builders, each on the current page ----
  // Imports the picture file onto the page, centred, and shows the whole
  // map. kind: 1 BMP, 2 WMF, 3 EMF, 4 JPEG or GIF, 5 PICT, 6 VSD, 8 TIFF,
  // 9 PNG, 10 TGA. FALSE when nothing was placed.
  virtual BOOL PlacePictureFile(const CString& path, int kind) = 0;
  // The central theme among the selection, else the first one on the page;
  // a new one when there is none and create is set; null otherwise.
  virtual CMapObject* FindOrMakeCentralTheme(BOOL create) = 0;
  // Builds the map of the tree, lays it out and shows it whole.
  virtual void GenerateMap(CTopicTree* tree, int flag) = 0;
  virtual void BuildMapFromIndentedText(const CString& text) = 0;
  // FALSE, having built nothing, when the text is not a numbered outline.
  virtual BOOL BuildMapFromNumberedText(const CString& text) = 0;
  // The map of the solution-finding assistant's answers: the factor tree
  // (its objects, and goal, become the page's; the tree stays the caller's),
  // the barriers listed in one box and one arrow per solution.
  virtual void BuildSolutionMap(CTopicTree* tree, CMapObject* goal, const CStringArray& barriers,
                                const CStringArray& solutions) = 0;
};

// The first of the document's views that builds maps; null without one.
IMapBuilderView* GetMapBuilderView(CDocument* document);
