// The scans over one shape container that answer questions about a shape
// before it is read (its size, fill, placeholder, a group's own anchor),
// and the rectangle turn that shapes standing on their side are placed by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "tests/support/PptRecordBuilder.h"

namespace {

namespace fs = std::filesystem;
using ppt::Atom;
using ppt::Bytes;
using ppt::Container;
using ppt::U16;
using ppt::U32;

// Opens a presentation whose document stream starts with the given shape
// containers, one after another, and answers each one's body offset and
// length.
class PptShapeScan : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ppt-scan-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    m_document = std::make_unique<CPlexarDoc>();
    m_document->CreateDefaultPage();
  }
  void TearDown() override {
    // The importer was given a bare pointer to the document, so it goes first.
    m_importer.reset();
    m_document.reset();
    fs::remove_all(m_folder);
  }

  void Open(const std::vector<Bytes>& shapes) {
    ppt::Deck deck;
    m_shapes.clear();
    for (const Bytes& shape : shapes) {
      // The prefix stands at the start of the stream, so a shape's body begins 8 bytes after the
      // prefix built so far. With a first shape of 50 bytes, its body is at 8 with length 42, and
      // the second shape's body is at 58.
      m_shapes.push_back({static_cast<std::uint32_t>(deck.prefix.size() + 8),
                          static_cast<std::uint32_t>(shape.size() - 8)});
      deck.prefix.insert(deck.prefix.end(), shape.begin(), shape.end());
    }
    // One document and one slide are enough for the importer to accept the file. It is opened but
    // never run, so the scans work on the stream alone.
    deck.persist = {Container(1000, {ppt::DocumentAtom(), Container(4080, {}),
                                     Container(4080, {ppt::SlidePersistAtom(2, 256)})}),
                    Container(1006, {ppt::SlideAtom(0, 0)})};
    const std::string path = m_folder + "/Scan.ppt";
    ppt::WritePresentation(path, deck.Build());
    m_importer = std::make_unique<CPowerPointImporter>(m_document.get(), path.c_str());
    ASSERT_TRUE(m_importer->IsReadable());
  }

  // The importer at shape k's body; answers its length.
  std::uint32_t At(std::size_t k) {
    // Callers write At(k) as the scan's argument. It is evaluated before the call, so the stream
    // already stands at the body when the scan starts.
    m_importer->SeekDocumentStream(m_shapes[k].first);
    return m_shapes[k].second;
  }

  std::string m_folder;
  std::unique_ptr<CPlexarDoc> m_document;
  std::unique_ptr<CPowerPointImporter> m_importer;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_shapes;
};

Bytes PptShapeScanShape(std::initializer_list<Bytes> records) {
  // A shape atom always comes first, as type 1 without the group bit. The given records follow in
  // their order, which some scans depend on.
  std::vector<Bytes> children{ppt::ShapeAtom(1, 0xA00)};
  children.insert(children.end(), records.begin(), records.end());
  return Container(0xF004, children);
}

TEST_F(PptShapeScan, APictureFillIsTheFillTypeSetBeforeTheFillPicture) {
  const struct {
    const char* name;
    Bytes table;
    BOOL expected;
  } cases[] = {
      {"picture fill", ppt::Properties({{0x180, 3}, {0x4186, 1}}), TRUE},
      {"texture fill, then the picture's name", ppt::Properties({{0x180, 2}, {0x8187, 0}}), TRUE},
      {"solid fill with a picture", ppt::Properties({{0x180, 0}, {0x4186, 1}}), FALSE},
      {"picture fill without a picture", ppt::Properties({{0x180, 3}, {0x181, 0}}), FALSE},
      {"fill type after the picture", ppt::Properties({{0x4186, 1}, {0x180, 3}}), FALSE},
  };
  std::vector<Bytes> shapes;
  for (const auto& c : cases) shapes.push_back(PptShapeScanShape({c.table, ppt::ClientAnchor(0, 0, 576, 576)}));
  Open(shapes);
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    EXPECT_EQ(m_importer->HasPictureFill(At(k)), cases[k].expected) << cases[k].name;
    // The stream was put back: asked again, the answer is the same.
    EXPECT_EQ(m_importer->HasPictureFill(At(k)), cases[k].expected) << cases[k].name;
  }
}

TEST_F(PptShapeScan, AShapesSizeComesFromItsGeometryElseItsAnchor) {
  const struct {
    const char* name;
    Bytes shape;
    int width, height;
  } cases[] = {
      {"geometry", PptShapeScanShape({ppt::Properties({{0x142, 21600}, {0x143, 10800}}), ppt::ChildAnchor(0, 0, 576, 576)}),
       9524, 4762},
      {"geometry of 0 across", PptShapeScanShape({ppt::Properties({{0x142, 0}, {0x143, 10800}}), ppt::ChildAnchor(0, 0, 1152, 576)}),
       507, 253},
      // Both anchors: the child anchor is the one the group places it by.
      {"child anchor", PptShapeScanShape({ppt::ClientAnchor(0, 0, 576, 576), ppt::ChildAnchor(100, 200, 1252, 776)}), 507, 253},
      // Top, left, right, bottom: the height counts downward.
      {"client anchor", PptShapeScanShape({ppt::ClientAnchor(576, 0, 1152, 1152)}), 507, 253},
      {"neither", PptShapeScanShape({ppt::Properties({{0x181, 0}})}), 100, 100},
  };
  std::vector<Bytes> shapes;
  for (const auto& c : cases) shapes.push_back(c.shape);
  Open(shapes);
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    // The starting value of -1 shows up if the call leaves a size unset.
    int width = -1, height = -1;
    m_importer->GetShapeSize(At(k), width, height);
    EXPECT_EQ(width, cases[k].width) << cases[k].name;
    EXPECT_EQ(height, cases[k].height) << cases[k].name;
  }
}

TEST_F(PptShapeScan, ThePrescanFillsTheShapePropertiesAndFindsPlaceholders) {
  Open({PptShapeScanShape({ppt::Properties({{0x181, 0x0000FF}, {0x1C0, 0x08000002}, {0x143, 0}}),
                           ppt::ClientAnchor(576, 0, 1152, 1152),
                           Container(0xF011, {Atom(3011, ppt::Join({U32({0}), Bytes{7, 0, 0, 0}}))})}),
        PptShapeScanShape({ppt::Properties({{0x181, 0x00FF00}}), Atom(3011, Bytes(8, 0))}),
        PptShapeScanShape({ppt::ChildAnchor(0, 0, 576, 576)})});
  m_importer->PrescanShapeAt(At(0));
  // This is a reference to the importer's own map, so after the second scan below it shows the new
  // values.
  auto& map = m_importer->ShapeProperties();
  EXPECT_EQ(map[0x181], 0x0000FFu);
  EXPECT_EQ(map[0x1C0], 0x08000002u);
  EXPECT_EQ(map[0x183], 0xFFFFFFu) << "the default stays";
  EXPECT_EQ(map[0x201], 0x808080u);
  // The table gives no 0x142, so the width comes from the anchor: 1152 units are 507. The height
  // is given as 0 and is raised to 1, not replaced by the anchor's 253.
  EXPECT_EQ(map[0x142], 507u) << "from the anchor";
  EXPECT_EQ(map[0x143], 1u) << "a geometry bottom of 0 becomes 1";
  // A placeholder in the client data, beside it, or none.
  EXPECT_TRUE(m_importer->HasPlaceholder(At(0)));
  EXPECT_TRUE(m_importer->HasPlaceholder(At(1)));
  EXPECT_FALSE(m_importer->HasPlaceholder(At(2)));
  // This shape has no property table, so the colour of the first shape must be gone and both sizes
  // come from the child anchor, 576 units or 253.
  m_importer->PrescanShapeAt(At(2));
  EXPECT_EQ(map[0x181], 0xFFFFFFu) << "each scan starts from the defaults";
  EXPECT_EQ(map[0x142], 253u);
  EXPECT_EQ(map[0x143], 253u);
}

// The group's own record is known by the lowest bit of its flags, 0x201 against the member's
// 0xA00. The answer is the type of the anchor record that was used, 0xF010 or 0xF00F, or 0 for
// none.
TEST_F(PptShapeScan, AGroupsAnchorIsTheOneOfItsOwnRecord) {
  // A group container's body: a member first (no group bit), then the
  // group's own record with a client anchor.
  const Bytes member = PptShapeScanShape({ppt::ChildAnchor(0, 0, 100, 100)});
  const Bytes own = Container(0xF004, {Atom(0xF009, U32({0, 0, 100, 100})), ppt::ShapeAtom(0, 0x201),
                                       ppt::ClientAnchor(1152, 576, 1728, 2304)});
  const Bytes childAnchored = Container(0xF004, {ppt::ShapeAtom(0, 0x201), ppt::ChildAnchor(576, 1152, 1728, 2304)});
  const Bytes unanchored = Container(0xF004, {ppt::ShapeAtom(0, 0x201)});
  Open({Container(0xF003, {member, own}), Container(0xF003, {childAnchored}), Container(0xF003, {unanchored, own}),
        Container(0xF003, {member})});
  RECT rect{};
  EXPECT_EQ(m_importer->GetGroupAnchor(rect, At(0)), 0xF010);
  // A client anchor lists top, left, right and bottom, so 1152, 576, 1728, 2304 become left 253
  // and top 507. Each edge is divided on its own here, which makes the width 761 - 253 = 508 and
  // not the 507 that 1152 gives directly.
  EXPECT_EQ(rect.left, 253);
  EXPECT_EQ(rect.top, 507);
  EXPECT_EQ(rect.right, 761);
  EXPECT_EQ(rect.bottom, 1015);
  rect = {};
  EXPECT_EQ(m_importer->GetGroupAnchor(rect, At(1)), 0xF00F);
  EXPECT_EQ(rect.left, 253);
  EXPECT_EQ(rect.top, 507);
  // A later group record with an anchor follows in this container, but the search ends at the
  // first group record.
  EXPECT_EQ(m_importer->GetGroupAnchor(rect, At(2)), 0) << "the first group record has no anchor";
  EXPECT_EQ(m_importer->GetGroupAnchor(rect, At(3)), 0) << "no group record";
}

TEST_F(PptShapeScan, SkippingToDrawingsWalksIntoThemAndStopsAtADamagedRecord) {
  const Bytes drawing = Container(0xF002, {Atom(0xF008, U32({1, 0})), Container(0xF003, {})});
  const Bytes whole = Container(1036, {Atom(1007, U32({0})), drawing, Atom(2032, U16({1}))});
  // The third record claims more than its container holds.
  Bytes damaged = Container(1036, {Atom(1007, U32({0})), drawing});
  const Bytes overrun = ppt::Header(0, 0, 2032, 1000);
  damaged.insert(damaged.end(), overrun.begin(), overrun.end());
  // The extra header was added after the container was built, so the container's length must be
  // written again, lowest byte first. It is 12 + 32 + 8 = 52.
  const std::uint32_t length = static_cast<std::uint32_t>(damaged.size() - 8);
  for (int k = 0; k < 4; ++k) damaged[4 + k] = static_cast<std::uint8_t>(length >> (8 * k));
  Open({whole, damaged});
  // The answer is how far into the body the walk came: 12 + 32 + 10 = 54 for the whole container
  // and 12 + 32 = 44 for the damaged one.
  EXPECT_EQ(m_importer->SkipToDrawings(At(0)), whole.size() - 8);
  EXPECT_EQ(m_importer->SkipToDrawings(At(1)), 12 + drawing.size()) << "the walk ends before the overrun";
}

TEST(PptRotateRect, CornersTurnAboutTheCentreIntoTheSmallestHoldingRectangle) {
  const double pi = 3.1415926535;
  const struct {
    const char* name;
    RECT rect;
    double angle;
    bool centred;
    POINT centre;
    RECT expected;
  } cases[] = {
      {"quarter turn back", {0, 0, 10, 4}, -pi / 2, false, {}, {3, -3, 7, 7}},
      // An odd side keeps its length: the centre is the integer mean.
      {"quarter turn of odd sides", {0, 0, 11, 5}, -pi / 2, false, {}, {3, -4, 8, 7}},
      {"no turn", {253, 507, 761, 1015}, 0.0, false, {}, {253, 507, 761, 1015}},
      {"half turn about the origin", {10, 20, 30, 40}, pi, true, {0, 0}, {-30, -40, -10, -20}},
      // The corners alone are turned: (0,0) and (100,0) about (50,0).
      {"one radian", {0, 0, 100, 0}, 1.0, false, {}, {23, -42, 77, 42}},
  };
  for (const auto& c : cases) {
    // The rectangle is turned in place, so a copy is passed. A null centre makes it turn about its
    // own middle.
    RECT r = c.rect;
    CPowerPointImporter::RotateRect(r, c.angle, c.centred ? &c.centre : nullptr);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
  }
}

}  // namespace
