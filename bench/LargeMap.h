// Large maps for the benchmarks that measure growth: a map of count topics
// in the shape people's long-kept maps have (one central topic, ten main
// topics, sub-topics under them and leaves under those), built in the
// program's own map window from an outline, as Import Outline builds one,
// and saved as a native .pxd file through the document's Save.
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "bench/BenchBoxes.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArray.h"
#include "tests/support/RoundTripDriver.h"
#include "tests/support/TreePaths.h"
#include "view/mapview/CPlexarView.h"

namespace large_map {

// How count topics (the central one among them) spread over the levels:
// ten main topics, then as many sub-topics under each as there are leaves
// under each sub-topic, roughly, so that both levels grow with the map.
struct Layout {
  int mainTopics = 0;
  int subTopicsPerMain = 0;
  int leaves = 0;
};

inline Layout LayoutFor(int count) {
  Layout layout;
  int rest = count > 1 ? count - 1 : 0;
  layout.mainTopics = rest < 10 ? rest : 10;
  rest -= layout.mainTopics;
  if (layout.mainTopics == 0 || rest == 0) return layout;
  int perMain = static_cast<int>(std::lround(std::sqrt(static_cast<double>(rest) / layout.mainTopics)));
  if (perMain < 1) perMain = 1;
  if (perMain * layout.mainTopics > rest) perMain = rest / layout.mainTopics;
  layout.subTopicsPerMain = perMain;
  layout.leaves = rest - perMain * layout.mainTopics;
  return layout;
}

// The outline of count's layout, as a user would write it for Import
// Outline: the central topic on the first line, then each topic on a line
// of its own, indented by one tab per level, each sub-tree below its topic.
// Each topic holds the text "Topic n", numbered level by level: the main
// topics first, then every sub-topic, then the leaves.
inline std::string OutlineFor(int count) {
  const Layout layout = LayoutFor(count);
  const int subs = layout.mainTopics * layout.subTopicsPerMain;
  const int perSub = subs > 0 ? layout.leaves / subs : 0;
  const int extra = subs > 0 ? layout.leaves % subs : 0;
  std::string text = "Central Topic";
  auto line = [&text](int depth, int number) {
    text += '\r';
    text.append(static_cast<std::size_t>(depth), '\t');
    text += "Topic " + std::to_string(number);
  };
  int leafNumber = layout.mainTopics + subs;
  for (int m = 0; m < layout.mainTopics; ++m) {
    line(1, m + 1);
    for (int i = 0; i < layout.subTopicsPerMain; ++i) {
      const int s = m * layout.subTopicsPerMain + i;
      line(2, layout.mainTopics + s + 1);
      const int leaves = perSub + (s < extra ? 1 : 0);
      for (int k = 0; k < leaves; ++k) line(3, ++leafNumber);
    }
  }
  return text;
}

// The two shapes of the outline benchmarks' maps: 8 main branches five
// levels deep, and one central theme with every topic a main branch.
constexpr int kDeepBranches = 0;
constexpr int kFlatBranches = 1;

// count topics of a shape as an indented outline for Import Outline's
// build, the central topic first.
inline std::string BranchesOutline(int shape, int count) {
  std::string text = "Central Topic";
  if (shape == kFlatBranches) {
    for (int i = 1; i < count; ++i) text += "\r\tTopic " + std::to_string(i);
    return text;
  }
  int made = 1;
  // Depth-first: each level's topic gets children until the count is used.
  std::function<void(int)> grow = [&](int depth) {
    const int fanOut = depth == 1 ? 8 : 4;
    for (int i = 0; i < fanOut && made < count; ++i) {
      text += '\r';
      text.append(static_cast<std::size_t>(depth), '\t');
      text += "Topic " + std::to_string(made++);
      if (depth < 5) grow(depth + 1);
    }
  };
  while (made < count) grow(1);
  return text;
}

// The branch topics on the view's current page, the central topic not
// counted.
inline int CountBranchTopics(CPlexarView& view) {
  int topics = 0;
  CGroupObject* root = view.m_pRootGroup;
  for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i) {
    CMapObject* member = root->GetMember(i);
    if (member != nullptr && member->IsBranchTopic()) ++topics;
  }
  return topics;
}

// The program's map window with the real masters, holding one large map
// at a time. One per benchmark: the window is the program's own frame and
// document template.
class LargeMapWindow {
 public:
  LargeMapWindow() : m_window(treepaths::BranchesFolder().c_str()), m_session(m_window) {}

  // Whether the frame and the Branches masters are there.
  bool Ready() { return m_window.Ready(); }

  // A new map of count topics, its undo list empty and the document
  // unchanged, as if it had just been opened; false when the window could
  // not make it or the page holds other than count topics.
  bool Build(int count) {
    if (!m_session.Open()) return false;
    CPlexarView* view = m_session.View();
    if (view == nullptr || m_session.Document() == nullptr) return false;
    // Import Outline's own build: the page is cleared, every topic put on
    // it and glued, and the map laid out once at the end, where adding the
    // topics one by one would move every topic placed before at each add.
    // Its central topic is a copy of the page's own, made here as a new
    // map makes one.
    if (view->FindOrMakeCentralTheme(TRUE) == nullptr) return false;
    view->BuildMapFromIndentedText(CString(OutlineFor(count).c_str()));
    m_session.Undo()->Clear();
    m_session.Document()->SetModifiedFlag(FALSE);
    return CountBranchTopics(*view) == count - 1;
  }
  // A new map whose page also holds count plain 40 x 20 boxes in rows of
  // 100: shapes of element type 0, as drawing tools and XML imports make
  // them, no topic among them. Its undo list is empty and the document
  // unchanged; false when the window could not make it.
  bool BuildDrawing(int count) {
    if (!m_session.Open()) return false;
    CPlexarView* view = m_session.View();
    if (view == nullptr || view->m_pRootGroup == nullptr || m_session.Document() == nullptr) return false;
    CGroupObject* root = view->m_pRootGroup;
    CPageContext* context = view->GetPageContext();
    for (int i = 0; i < count; ++i) {
      AddBenchBox(root, context, i);
    }
    m_session.Undo()->Clear();
    m_session.Document()->SetModifiedFlag(FALSE);
    return true;
  }
  // Saves the map as a native file through the document's Save.
  bool Save(const std::string& path) {
    CPlexarDoc* document = m_session.Document();
    return document != nullptr && document->OnSaveDocument(path.c_str()) != FALSE;
  }
  // Closes every map the window holds, those opened from a file too, which
  // the session does not know of.
  void Close() {
    m_session.Close();
    m_window.CloseAll();
  }

  round_trip::MapWindow& Window() { return m_window; }
  round_trip::Session& Session() { return m_session; }

 private:
  round_trip::MapWindow m_window;
  round_trip::Session m_session;
};

// Saves a new map of count topics as a native file in the system's
// temporary folder, named for its size and the process; answers its path,
// empty when it could not be made. The caller removes the file.
inline std::string SavedLargeMap(int count) {
  const char* base = std::getenv("TMPDIR");
  const std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessivo-large-map-" +
                           std::to_string(count) + "-" + std::to_string(::getpid()) + ".pxd";
  LargeMapWindow window;
  if (!window.Ready() || !window.Build(count) || !window.Save(path)) return "";
  window.Close();
  return path;
}

// As SavedLargeMap, a drawing of count boxes (see BuildDrawing).
inline std::string SavedLargeDrawing(int count) {
  const char* base = std::getenv("TMPDIR");
  const std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessivo-large-drawing-" +
                           std::to_string(count) + "-" + std::to_string(::getpid()) + ".pxd";
  LargeMapWindow window;
  if (!window.Ready() || !window.BuildDrawing(count) || !window.Save(path)) return "";
  window.Close();
  return path;
}

}  // namespace large_map
