// QuickDraw pictures of an imported presentation, read in the running
// program: the map view makes a group of their shapes, and a picture that
// gives no shapes is skipped without ending the import.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell/CPlexarApp.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "storage/CMemoryStream.h"
#include "storage/CZlibCodec.h"
#include "tests/app/NewMapFixture.h"
#include "tests/app/ProgramSupport.h"
#include "tests/support/PptRecordBuilder.h"
#include "view/mapview/CPlexarView.h"

namespace {

using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::U16;
using ppt::U32;

// A picture as the store holds it, without the file's 512-byte header:
// size and frame, the version and header opcodes, then the drawing.
enum class PictDrawing { nothing, rectangle, pointLine };
// Each value goes out as a 16-bit word, high byte first, through w. The first five words are a
// size of 0 and the frame as top 0, left 0, bottom 100, right 200. The drawing only chooses what
// stands between the header and the closing opcode.
Bytes PictBody(PictDrawing drawing) {
  Bytes bytes;
  auto w = [&bytes](int value) {
    // The high byte goes first, so 0x0C00 is stored as 0x0C, 0x00.
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
  };
  for (int value : {0, 0, 0, 100, 200}) w(value);
  for (int value : {0x0011, 0x02FF, 0x0C00, 0xFFFF, 0xFFFF}) w(value);
  // The header opcode 0x0C00 is followed by 24 bytes: the two 0xFFFF words above are 4 of them,
  // these ten zero words the other 20.
  for (int i = 0; i < 10; ++i) w(0);
  if (drawing == PictDrawing::rectangle)
    for (int value : {0x0031, 10, 20, 60, 120}) w(value);  // paintRect
  if (drawing == PictDrawing::pointLine)
    for (int value : {0x0020, 10, 20, 10, 20}) w(value);  // a line from a point to itself
  // The end opcode follows in all three cases, so the picture that draws nothing is still
  // complete.
  w(0x00FF);
  return bytes;
}

// The codec must finish before the stream is measured, because deflate holds output back until
// then. The result of the seek to the largest offset serves as the length, and the seek to 0
// rewinds, since Read would otherwise begin at the end.
Bytes Deflated(const Bytes& data) {
  CMemoryStream packed;
  CZlibCodec codec;
  codec.BeginCompression(6);
  codec.Compress(packed, data.data(), static_cast<std::uint32_t>(data.size()));
  codec.EndCompression();
  const std::uint32_t size = packed.Seek(0xFFFFFFFFu);
  Bytes out(size);
  packed.Seek(0);
  packed.Read(out.data(), size);
  return out;
}

// One slide: a PICT picture frame, then a rectangle from the library.
Bytes PictDeck(const Bytes& pict, Bytes* pictures) {
  const Bytes packed = Deflated(pict);
  const Bytes header = ppt::Join({U32({static_cast<std::int64_t>(pict.size()), 0, 0, 100, 200, 0, 0,
                                       static_cast<std::int64_t>(packed.size())}),
                                  Bytes{0, 0xFE}});
  *pictures = ppt::Join({ppt::Header(0, 0x542, 0xF01C, static_cast<std::uint32_t>(16 + header.size() + packed.size())),
                         Bytes(16, 0x44), header, packed});
  // The sixteen 0x44 bytes repeat those in the pictures record, which ties the entry to that
  // picture. The entry also holds the record's full size, so *pictures has to be filled first.
  const Bytes entry = ppt::Join({Bytes{4, 4}, Bytes(16, 0x44), U16({0}),
                                 U32({static_cast<std::int64_t>(pictures->size()), 1, 0}), Bytes{0, 0, 0, 0}});
  const Bytes store = Container(1035, {Container(0xF000, {Container(0xF001, {Atom(0xF007, entry)})})});
  constexpr std::uint32_t kHasType = 0x800 | 0x200;
  const Bytes frame = Container(0xF004, {ppt::ShapeAtom(75, kHasType), ppt::Properties({{0x4104, 1}}),
                                         ppt::ClientAnchor(0, 0, 1152, 576)});
  // The box follows the frame in the slide's group. It is therefore member 1 of the root when the
  // picture gives a group, and member 0 when the picture is skipped.
  const Bytes box = Container(0xF004, {ppt::ShapeAtom(1, kHasType), ppt::ClientAnchor(576, 576, 1152, 1152)});
  ppt::Deck deck;
  deck.persist = {
      Container(1000, {ppt::DocumentAtom(), store, Container(4080, {}), Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
      Container(1006, {ppt::SlideAtom(0, 0), Container(1036, {Container(0xF002, {Atom(0xF008, U32({0, 0}), 1),
                                                                                  ppt::TopGroup({frame, box})})})})};
  return deck.Build();
}

// Import works through the running m_app, so each test calls Start() first and stops if that
// fails.
class PresentationPictures : public program::NewMapFixture {
 protected:
  PresentationPictures() : NewMapFixture("presentation-pictures") {}
  void TearDown() override { FreePresentationShapeLibrary(); }

  // Imports the deck; the new document's first page's root.
  CGroupObject* Import(const Bytes& pict) {
    Bytes pictures;
    const std::string path = (m_session.Files() / "Pict.ppt").string();
    ppt::WritePresentation(path, PictDeck(pict, &pictures), &pictures);
    // The count is compared with the one before, not with a fixed number, because one test imports
    // twice in the same program. An import that opens no document, or more than one, returns null.
    const std::size_t before = m_app->GetOpenDocuments().size();
    m_app->ImportPresentationFile(path.c_str());
    m_driver.Pump();
    if (m_app->GetOpenDocuments().size() != before + 1) return nullptr;
    // This relies on a new document being added at the end of the list.
    CPlexarDoc* imported = m_app->GetOpenDocuments().back();
    return dynamic_cast<CGroupObject*>(imported->m_Drawing.GetPage(0)->GetRootGroup());
  }
};

// The root must hold two members in slide order: the group made from the picture with its one
// painted rectangle, then the library's box.
TEST_F(PresentationPictures, APictPictureBecomesAGroupOfItsShapes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CGroupObject* root = Import(PictBody(PictDrawing::rectangle));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetMemberCount(), 2);
  auto* group = dynamic_cast<CGroupObject*>(root->GetMember(0));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetMemberCount(), 1);
  EXPECT_NE(dynamic_cast<CShapeObject*>(group->GetMember(0)), nullptr);
  EXPECT_NE(dynamic_cast<CShapeObject*>(root->GetMember(1)), nullptr);
  // The path is relative, so this looks in the test's working directory.
  EXPECT_FALSE(std::filesystem::exists("~tmp.pct")) << "the picture is read in memory";
}

// The two drawings reach the same result differently: one has no drawing opcode at all, the other
// has a line of no length. In both cases the box alone must remain, which shows that the import
// went on past the picture.
TEST_F(PresentationPictures, APictPictureWithoutShapesIsSkippedAndTheSlideGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (PictDrawing drawing : {PictDrawing::nothing, PictDrawing::pointLine}) {
    CGroupObject* root = Import(PictBody(drawing));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetMemberCount(), 1) << "no empty group is left";
    EXPECT_NE(dynamic_cast<CShapeObject*>(root->GetMember(0)), nullptr);
  }
}

}  // namespace
