// Large maps for the benchmarks that measure growth: a map of count topics
// in the shape people's long-kept maps have (one central topic, ten main
// topics, sub-topics under them and leaves under those), built in the
// program's own map window through its own "Add Branch" step, and saved as
// a native .pxd file through the document's Save.
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArray.h"
#include "tests/support/RoundTripDriver.h"
#include "tests/support/TreePaths.h"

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

// Adds the topics of count's layout under theme, each as one "Add Branch"
// step holding the text "Topic n": the main topics, then each main topic's
// sub-topics, then each sub-topic's leaves. Answers the topics added, the
// theme not counted; fewer than asked when a step added nothing.
inline int GrowMap(CMapOperations& operations, CMapObject* theme, int count) {
  const Layout layout = LayoutFor(count);
  int number = 0;
  int added = 0;
  auto add = [&](CMapObject* parent) -> CMapObject* {
    CString text;
    text.Format("Topic %d", ++number);
    CMapObjectArray made;
    if (!operations.AddTopicWithText(text, -1, parent, made) || made.GetSize() == 0) return nullptr;
    ++added;
    return made[0];
  };
  std::vector<CMapObject*> mains;
  for (int i = 0; i < layout.mainTopics; ++i)
    if (CMapObject* topic = add(theme)) mains.push_back(topic);
  std::vector<CMapObject*> subs;
  for (CMapObject* main : mains)
    for (int i = 0; i < layout.subTopicsPerMain; ++i)
      if (CMapObject* topic = add(main)) subs.push_back(topic);
  if (subs.empty()) return added;
  const int perSub = layout.leaves / static_cast<int>(subs.size());
  const int extra = layout.leaves % static_cast<int>(subs.size());
  for (std::size_t s = 0; s < subs.size(); ++s) {
    const int leaves = perSub + (static_cast<int>(s) < extra ? 1 : 0);
    for (int i = 0; i < leaves; ++i) add(subs[s]);
  }
  return added;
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
  // not make it or a step added nothing.
  bool Build(int count) {
    if (!m_session.Open()) return false;
    CMapObject* theme = m_session.Pick(0);
    CMapOperations* operations = m_session.Operations();
    if (theme == nullptr || operations == nullptr) return false;
    // Ten thousand undo steps are not what is measured.
    m_session.Undo()->SetUndoDepth(1);
    const int added = GrowMap(*operations, theme, count);
    m_session.Undo()->Clear();
    m_session.Document()->SetModifiedFlag(FALSE);
    return added == count - 1;
  }
  // Saves the map as a native file through the document's Save.
  bool Save(const std::string& path) {
    CPlexarDoc* document = m_session.Document();
    return document != nullptr && document->OnSaveDocument(path.c_str()) != FALSE;
  }
  // Closes every map the window holds.
  void Close() { m_session.Close(); }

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

}  // namespace large_map
