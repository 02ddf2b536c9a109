// Reading maps that no window shows: page names of a file, the central
// theme, and the walk over linked maps with its confirmation rules.
#include <filesystem>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "document/DocumentLinks.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

using namespace docfakes;

class DocumentLinksTest : public DocumentTest {
 protected:
  ~DocumentLinksTest() override {
    SetLaunchConfirmation(nullptr);
    SetDriveRoot('D', "");
    SetUncRoot("");
  }

  // Saves a map with one page per name; each target becomes a document link
  // on a member of the first page.
  void WriteMap(const std::string& path, std::vector<const char*> pages, std::vector<const char*> targets = {}) {
    CPlexarDoc* document = NewDocument();
    for (const char* name : pages) AddPage(document->m_Drawing, name);
    CMapObject* root = document->m_Drawing.GetPage(0)->GetRootGroup();
    for (const char* target : targets) AddMember(root)->SetHyperlinkFromText(target, kLinkKindDocument);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
  }

  // The walk from the map at path over its first page; the paths reached.
  std::vector<std::string> Walk(const std::string& path, int maxDepth = 16) {
    std::unique_ptr<CPlexarDoc> start = CPlexarDoc::ReadWithoutWindows(path.c_str(), TRUE);
    EXPECT_NE(start, nullptr);
    if (!start) return {};
    CLinkCollection record;
    record.pageIndexes = {0};
    record.maxDepth = maxDepth;
    start->CollectLinkedDocuments(record);
    std::vector<std::string> reached;
    for (size_t i = 1; i < record.documents.size(); ++i)
      reached.push_back(PathToNative(static_cast<const char*>(record.documents[i]->GetPathName())));
    EXPECT_EQ(record.documents.front(), start.get());
    EXPECT_EQ(record.loaded.size() + 1, record.documents.size());
    return reached;
  }

  TemporaryFolder m_folder;
  TemporaryFolder m_elsewhere;
};

TEST_F(DocumentLinksTest, PageNamesOfAFileOnlyWhenItCanBeRead) {
  const std::string good = m_folder.File("plan.pxd");
  WriteMap(good, {"One", "Two", "Three"});
  const std::string damaged = m_folder.File("damaged.pxd");
  TemporaryFolder::Write(damaged, std::string(300, 'x'));

  CStringList names;
  names.AddTail("kept");
  EXPECT_FALSE(ExportDocumentToFile(names, m_folder.File("missing.pxd").c_str()));
  EXPECT_FALSE(ExportDocumentToFile(names, damaged.c_str()));
  EXPECT_EQ(names.GetCount(), 1);

  ASSERT_TRUE(ExportDocumentToFile(names, good.c_str()));
  std::vector<std::string> read;
  for (POSITION pos = names.GetHeadPosition(); pos != nullptr;)
    read.push_back(static_cast<const char*>(names.GetNext(pos)));
  EXPECT_EQ(read, (std::vector<std::string>{"kept", "One", "Two", "Three"}));
}

TEST_F(DocumentLinksTest, CentralThemeIsTheLastOneOnTheFirstPageThatHasOne) {
  CPlexarDoc* document = NewDocument();
  EXPECT_EQ(document->FindCentralTheme(), nullptr);
  AddMember(AddPage(document->m_Drawing, "plain")->GetRootGroup());
  CMapObject* root = AddPage(document->m_Drawing, "map")->GetRootGroup();
  CMapObject* first = AddMember(root);
  AddMember(root);
  CMapObject* later = AddMember(root);
  first->SetElementType(1);
  later->SetElementType(1);
  CMapObject* third = AddMember(AddPage(document->m_Drawing, "more")->GetRootGroup());
  third->SetElementType(1);
  EXPECT_EQ(document->FindCentralTheme(), later);
}

TEST_F(DocumentLinksTest, MapsThatLinkToEachOtherAreEachReadOnce) {
  const std::string a = m_folder.File("a.pxd");
  const std::string b = m_folder.File("b.pxd");
  WriteMap(a, {"A"}, {"b.pxd"});
  WriteMap(b, {"B"}, {"a.pxd", "b.pxd"});
  EXPECT_EQ(Walk(a), std::vector<std::string>{b});
}

TEST_F(DocumentLinksTest, TheWalkStopsAtItsDepth) {
  WriteMap(m_folder.File("a.pxd"), {"A"}, {"b.pxd"});
  WriteMap(m_folder.File("b.pxd"), {"B"}, {"c.pxd"});
  WriteMap(m_folder.File("c.pxd"), {"C"});
  EXPECT_EQ(Walk(m_folder.File("a.pxd"), 1), std::vector<std::string>{m_folder.File("b.pxd")});
  EXPECT_EQ(Walk(m_folder.File("a.pxd")).size(), 2u);
}

// Targets inside the map's folder are read as they are; a drive path, a
// network path or a relative path that climbs out of the folder needs the
// user's agreement first.
TEST_F(DocumentLinksTest, TargetsOutsideTheMapsFolderNeedConfirmation) {
  SetDriveRoot('D', m_elsewhere.path);
  SetUncRoot(m_elsewhere.path);
  WriteMap(m_folder.File("sub/near.pxd"), {"Near"});
  WriteMap(m_elsewhere.File("far.pxd"), {"Far"});
  WriteMap(m_elsewhere.File("srv/share/net.pxd"), {"Net"});
  // Named after the test's own folder, so that runs side by side do not
  // share the file beside it.
  const std::filesystem::path folder(m_folder.path);
  const std::string outsideName = "outside-" + folder.filename().string() + ".pxd";
  const std::string outside = folder.parent_path() / outsideName;
  const std::string climbing = "..\\" + outsideName;
  WriteMap(outside, {"Out"});

  struct Case {
    const char* target;
    std::string file;
    bool asks;
  };
  const Case cases[] = {
      {"sub\\near.pxd", m_folder.File("sub/near.pxd"), false},
      {"D:\\far.pxd", m_elsewhere.File("far.pxd"), true},
      {"\\\\srv\\share\\net.pxd", m_elsewhere.File("srv/share/net.pxd"), true},
      {climbing.c_str(), outside, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string start = m_folder.File("start.pxd");
    WriteMap(start, {"Start"}, {c.target});
    for (bool agree : {false, true}) {
      std::vector<std::string> asked;
      SetLaunchConfirmation([&](const std::string& target) {
        asked.push_back(target);
        return agree;
      });
      const std::vector<std::string> reached = Walk(start);
      EXPECT_EQ(asked.empty(), !c.asks);
      if (c.asks && !agree) {
        EXPECT_TRUE(reached.empty());
      } else {
        EXPECT_EQ(reached, std::vector<std::string>{c.file});
      }
    }
  }
  std::filesystem::remove(outside);
}

}  // namespace
