// Click actions of imported shapes: programs, jumps, web addresses and
// slide links, and that a program link starts nothing unasked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/Resources.h"
#include "tests/support/PptRecordBuilder.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/PresentationLibraryFolder.h"
#include "tests/support/TreePaths.h"
#include "view/mapview/LinkTargets.h"

namespace {

namespace fs = std::filesystem;
using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::U32;

// Records what would have been opened and opens nothing.
class RecordingLauncher : public ILauncher {
 public:
  // Takes the place of the launcher for its lifetime. Destruction sets null and does not bring
  // back an earlier launcher, so two of these must not be nested.
  RecordingLauncher() { SetLauncher(this); }
  ~RecordingLauncher() override { SetLauncher(nullptr); }
  bool Launch(const std::string& target) override {
    launched.push_back(target);
    // Reports success, so the caller goes on as if the target had been opened.
    return true;
  }
  std::vector<std::string> launched;
};

// The action is a child of the shape's own container, which ties it to this one shape.
Bytes ShapeWith(const Bytes& action) {
  return Container(0xF004, {ppt::ShapeAtom(1, 0xA00), ppt::ClientAnchor(0, 0, 576, 576), action});
}

class PptClickActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPresentationLibraryFolder("ppt-actions", m_folder));
    m_document.CreateDefaultPage();
  }
  void TearDown() override {
    // The callback refers to a local variable of the test body, which is already gone here, so it
    // must be removed before anything could ask for consent again.
    SetLaunchConfirmation(nullptr);
    ClosePresentationLibraryFolder(m_folder);
  }

  // Three slides (ids 256, 257, 258); the first holds the shapes.
  void Import(std::initializer_list<Bytes> shapes, const ppt::Hyperlinks& links, std::initializer_list<int> ids) {
    // Wraps the shapes in the nested containers of a slide's drawing. The slides name master 0,
    // and the document's master list is empty to match.
    auto slide = [](std::initializer_list<Bytes> content) {
      return Container(1006, {ppt::SlideAtom(0, 0), Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1),
                                                                                       ppt::TopGroup(content)})})});
    };
    // The ids belong to the links by position: with ids 11 to 14, a click action that names 12
    // means the second link. Both lists therefore need the same length and order.
    ppt::Deck deck;
    deck.persist = {Container(1000, {ppt::DocumentAtom(), ppt::ExObjList(ids), Container(4080, {}),
                                     Container(4080, {ppt::SlidePersistAtom(2, 256), ppt::SlidePersistAtom(3, 257),
                                                      ppt::SlidePersistAtom(4, 258)})}),
                    slide(shapes), slide({}), slide({})};
    const std::string path = m_folder + "/Links.ppt";
    ppt::WritePresentation(path, deck.Build(), nullptr, -1, nullptr, &links);
    CPowerPointImporter importer(&m_document, path.c_str());
    // The links are there before Run, so the constructor has read them. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(importer.GetHyperlinks().size(), links.size());
    EXPECT_TRUE(importer.Run());
  }
  // Members stand in the order in which Import got the shapes, so the index is the position in
  // that list.
  CHyperlink* LinkOf(int member) {
    return m_document.m_Drawing.GetPage(0)->GetRootGroup()->GetMember(member)->GetHyperlink();
  }
  int PageId(int page) { return m_document.m_Drawing.GetPage(page)->GetPageId(); }

  std::string m_folder;
  CPlexarDoc m_document;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

TEST_F(PptClickActions, ActionsBecomeLinksAndSlideLinksHoldPageIds) {
  // "258,3,Title" is found by its slide id and leads to the third page. "x,2" has no usable id, so
  // slide number 2 gives the second page. In "999,9" neither the id nor the number exists, and the
  // shape gets no link.
  const ppt::Hyperlinks links = {{"http://example.com/", ""}, {"", "258,3,Title"}, {"", "x,2"}, {"", "999,9"}};
  Import({ShapeWith(ppt::ClickAction(3, 2)),           // previous slide, on the first
          ShapeWith(ppt::ClickAction(3, 1)),           // next slide
          ShapeWith(ppt::ClickAction(3, 4)),           // last slide
          ShapeWith(ppt::ClickAction(4, 0, 11, 8)),    // a web address
          ShapeWith(ppt::ClickAction(4, 0, 12, 7)),    // slide id 258
          ShapeWith(ppt::ClickAction(4, 0, 13, 7)),    // no id, slide number 2
          ShapeWith(ppt::ClickAction(4, 0, 14, 7)),    // neither leads anywhere
          ShapeWith(ppt::ClickAction(3, 6))},          // end of show
         links, {11, 12, 13, 14});
  ASSERT_EQ(m_document.m_Drawing.GetPageCount(), 3);
  // The jumps start from the first slide: previous has nowhere to go and stays on page 0, next
  // gives 1 and last gives 2. Members 3, 6 and 7 are not in the table because they are no page
  // links.
  const struct {
    int member;
    int kind;
    int page;
  } cases[] = {{0, 4, 0}, {1, 4, 1}, {2, 4, 2}, {4, 4, 2}, {5, 4, 1}};
  for (const auto& c : cases) {
    CHyperlink* link = LinkOf(c.member);
    ASSERT_NE(link, nullptr) << c.member;
    EXPECT_EQ(link->m_Kind, c.kind) << c.member;
    EXPECT_EQ(link->m_PageId, PageId(c.page)) << c.member;
  }
  ASSERT_NE(LinkOf(3), nullptr);
  EXPECT_EQ(LinkOf(3)->m_Kind, 3);
  EXPECT_EQ(LinkOf(3)->m_Target, CString("http://example.com/"));
  EXPECT_EQ(LinkOf(6), nullptr);
  EXPECT_EQ(LinkOf(7), nullptr);
}

TEST_F(PptClickActions, AnImportedProgramLinkStartsNothingWithoutConsent) {
  const std::string script = m_folder + "/run.sh";
  const std::string marker = m_folder + "/ran";
  std::ofstream(script) << "#!/bin/sh\ntouch '" << marker << "'\n";
  // The script must really be able to run, otherwise a missing marker file would prove nothing.
  chmod(script.c_str(), 0755);
  // Widens the path character by character, which is right only as long as it is plain ASCII.
  std::u16string program(script.begin(), script.end());
  Import({ShapeWith(ppt::ClickAction(2, 0, 0, 0, program))}, {}, {});
  CHyperlink* link = LinkOf(0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->m_Kind, 2);
  EXPECT_EQ(link->m_Target, CString(script.c_str()));

  // Installed after the import, so it records only the opening below. Anything that the import
  // itself had started would show in the marker file.
  RecordingLauncher launcher;
  std::vector<std::string> asked;
  SetLaunchConfirmation([&asked](const std::string& target) {
    asked.push_back(target);
    return false;
  });
  // A refusal gives a result other than 0. The three checks after it separate asking, handing over
  // to the launcher and actually running.
  EXPECT_NE(OpenProgramLink(CString(m_folder.c_str()), link->m_Target), 0);
  EXPECT_EQ(asked.size(), 1u) << "the user was asked";
  EXPECT_TRUE(launcher.launched.empty());
  EXPECT_FALSE(fs::exists(marker)) << "the program did not run";
}

TEST_F(PptClickActions, HyperlinksWhoseElementsAreNotWholeGroupsAreDropped) {
  // Seven elements: one group and a stray integer.
  ppt::Hyperlinks links = {{"http://example.com/", ""}};
  // A link takes six elements, so the true count for one link is 6, and 7 leaves one over. The
  // bytes behind the count are not changed.
  Bytes blob = ppt::HyperlinkBlob(links);
  blob[12] = 7;  // the element count after the type and byte count
  ppt::Deck deck;
  deck.persist = {Container(1000, {ppt::DocumentAtom(), Container(4080, {}), Container(4080, {})})};
  const std::string path = m_folder + "/Odd.ppt";
  ppt::WritePresentation(path, deck.Build(), nullptr, -1, nullptr, &links);
  // Rewrite the blob in place through a second write with the bad count.
  {
    CRef<SvStorage> out(new SvStorage(path.c_str(), 0x080A, 0));
    std::unique_ptr<SvStorageStream> stream(out->OpenStream("PowerPoint Document", 0x0803, 0));
    const Bytes document = deck.Build();
    stream->Write(document.data(), static_cast<std::uint32_t>(document.size()));
    stream->Commit();
    // The stream is let go before the storage is used for the property set and committed.
    stream.reset();
    CPropertySetWriter writer(*out.Get(), PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
    // User-defined properties belong in the second section of this property set, so an empty
    // summary section has to be added first.
    CPropertySection summary(FMTID_DOCUMENT_SUMMARY_INFORMATION);
    writer.AddSection(summary);
    CPropertySection user(FMTID_USER_DEFINED_PROPERTIES);
    CPropertyDictionary names;
    // The dictionary ties the name to property 2, the first number free for use, since 0 is the
    // dictionary and 1 the code page.
    names.SetName(2, "_PID_HLINKS");
    user.SetDictionary(names);
    user.SetProperty(2, blob.data(), static_cast<std::uint32_t>(blob.size()));
    writer.AddSection(user);
    writer.Write();
    out->Commit();
  }
  CPowerPointImporter importer(&m_document, path.c_str());
  // The one whole group is not rescued either: a count that does not divide into groups drops the
  // entire list. The constructor alone decides this, as Run is not called.
  EXPECT_TRUE(importer.GetHyperlinks().empty());
}

}  // namespace
