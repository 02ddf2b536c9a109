// The office-drawing record writer: containers, markers, inserted space,
// shape-id clusters, groups and the drawing group, each output walked as a
// record tree whose lengths must nest exactly.
#include <gtest/gtest.h>

#include "exchange/officedrawing/CDrawingRecordWriter.h"
#include "storage/CMemoryStream.h"
#include "tests/exchange/presentation/OfficeDrawingRecords.h"

namespace {

using odraw_test::BodyU16;
using odraw_test::BodyU32;
using odraw_test::ParseStream;
using odraw_test::RecordNode;

// One drawing as the presentation export writes it, with shapes plain
// shapes in the patriarch.
void WriteDrawing(COfficeDrawingWriter& writer, int shapes) {
  // The order of the calls is the nesting of the records, and each Begin needs its End in reverse
  // order. A group opened without a rectangle is the patriarch, which takes a shape id of its own,
  // so a drawing of n shapes uses n + 1 ids.
  writer.BeginContainer(ODRAW_PP_DRAWING, 0);
  writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
  writer.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
  for (int i = 0; i < shapes; ++i) {
    writer.BeginContainer(ODRAW_SP_CONTAINER, 0);
    writer.WriteShapeAtom(1, SHAPE_HAS_ANCHOR | SHAPE_HAS_SHAPE_TYPE, 0);
    writer.WriteClientAnchor(CRectangle(0, 0, 10, 10));
    writer.EndContainer();
  }
  writer.EndGroup();
  writer.EndContainer();
  writer.EndContainer();
}

TEST(OfficeDrawingWriter, DrawingAtomsCountShapesAndIdsStartOnClusters) {
  CMemoryStream stream(64, 64);
  COfficeDrawingWriter writer(stream, 3);
  WriteDrawing(writer, 2);
  // A drawing without a shape: no patriarch either.
  writer.BeginContainer(ODRAW_PP_DRAWING, 0);
  writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
  writer.EndContainer();
  writer.EndContainer();
  WriteDrawing(writer, 1);
  EXPECT_EQ(writer.GetOpenContainerCount(), 0u);

  RecordNode tree = ParseStream(stream);
  ASSERT_EQ(tree.children.size(), 3u);
  struct Expected {
    std::uint32_t count, lastId;
  };
  // Drawing 1 uses 1024 to 1026. The empty drawing uses none and repeats the last id. Drawing 3
  // does not go on with 1027 but starts on the next multiple of 1024: its patriarch is 2048 and
  // its shape 2049.
  const Expected expected[] = {{3, 1026}, {0, 1026}, {2, 2049}};
  for (int d = 0; d < 3; ++d) {
    const RecordNode* dg = tree.children[d].Find(ODRAW_DG);
    ASSERT_NE(dg, nullptr);
    EXPECT_EQ(dg->header.instance, d + 1) << "drawing id";
    EXPECT_EQ(BodyU32(stream, *dg, 0), expected[d].count) << "shapes in drawing " << d;
    EXPECT_EQ(BodyU32(stream, *dg, 4), expected[d].lastId) << "last id of drawing " << d;
  }
  // The first shape of the first drawing is 1024, the patriarch.
  const RecordNode* first = tree.children[0].Find(ODRAW_SP);
  EXPECT_EQ(BodyU32(stream, *first, 0), 1024u);
  EXPECT_EQ(BodyU32(stream, *first, 4), SHAPE_GROUP | SHAPE_PATRIARCH);
  // Each pair is a drawing id and the number of ids used. A drawing without shapes leaves a pair
  // of zeros.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> clusters = {{1, 3}, {0, 0}, {3, 2}};
  EXPECT_EQ(writer.GetClusters(), clusters);
  EXPECT_EQ(writer.GetTotalShapes(), 5u);
}

TEST(OfficeDrawingWriter, ADrawingOfMoreThan1024IdsTakesTwoClusters) {
  CMemoryStream stream(64, 0x10000);
  COfficeDrawingWriter writer(stream, 1);
  WriteDrawing(writer, 1024);  // and the patriarch: 1025 ids
  // Ids 1024 to 2047 fill the first cluster, and the last shape takes 2048 in a second one of the
  // same drawing. The next free id is therefore 2049.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> clusters = {{1, 1024}, {1, 1}};
  EXPECT_EQ(writer.GetClusters(), clusters);
  EXPECT_EQ(writer.GetClusterCount(), 2u);
  EXPECT_EQ(writer.GetNextShapeId(), 2049u);

  // The drawing group names both clusters.
  CMemoryStream group(64, 64);
  writer.WriteDrawingGroup(group);
  // GetDrawingGroupSize foretells the size without writing, so it has to change together with
  // WriteDrawingGroup.
  EXPECT_EQ(group.Seek(STREAM_SEEK_END_POS), writer.GetDrawingGroupSize());
  RecordNode tree = ParseStream(group);
  const RecordNode* dgg = tree.Find(ODRAW_DGG);
  ASSERT_NE(dgg, nullptr);
  EXPECT_EQ(BodyU32(group, *dgg, 0), 2049u) << "spidMax";
  EXPECT_EQ(BodyU32(group, *dgg, 4), 3u) << "clusters + 1";
  EXPECT_EQ(BodyU32(group, *dgg, 8), 1025u) << "shapes saved";
  EXPECT_EQ(BodyU32(group, *dgg, 12), 1u) << "drawings saved";
  // The cluster pairs start at byte 16, so bytes 24 and 28 are the second pair: drawing 1 with one
  // id.
  EXPECT_EQ(BodyU32(group, *dgg, 24), 1u);
  EXPECT_EQ(BodyU32(group, *dgg, 28), 1u);
}

TEST(OfficeDrawingWriter, TheDrawingGroupHoldsThePictureStoreAndDefaults) {
  CMemoryStream stream(64, 64);
  COfficeDrawingWriter writer(stream, 2);
  CMemoryStream empty(64, 64);
  writer.WriteDrawingGroup(empty);
  RecordNode bare = ParseStream(empty);
  EXPECT_EQ(bare.Count(ODRAW_BSTORE_CONTAINER), 0u) << "an empty store adds nothing";
  // The foretold size must follow the store: checked here without pictures and again below with
  // two.
  EXPECT_EQ(empty.Seek(STREAM_SEEK_END_POS), writer.GetDrawingGroupSize());

  CMemoryStream pictures(64, 64);
  const std::uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The same rows twice still give two entries.
  writer.AddPatternBlip(pictures, rows, 8);
  writer.AddPatternBlip(pictures, rows, 8);
  CMemoryStream group(64, 64);
  writer.WriteDrawingGroup(group);
  EXPECT_EQ(group.Seek(STREAM_SEEK_END_POS), writer.GetDrawingGroupSize());
  RecordNode tree = ParseStream(group);
  ASSERT_EQ(tree.children.size(), 1u);
  EXPECT_EQ(tree.children[0].header.type, ODRAW_PP_DRAWING_GROUP);
  const RecordNode& dggContainer = tree.children[0].children.at(0);
  EXPECT_EQ(dggContainer.header.type, ODRAW_DGG_CONTAINER);
  ASSERT_EQ(dggContainer.children.size(), 4u);
  EXPECT_EQ(dggContainer.children[1].header.type, ODRAW_BSTORE_CONTAINER);
  EXPECT_EQ(dggContainer.children[1].header.instance, 2);
  // No picture stream is passed, so the BSEs refer to their blips. The first blip takes 105 bytes,
  // which puts the second at 105.
  EXPECT_EQ(BodyU32(group, dggContainer.children[1].children[1], 28), 105u) << "the second blip's offset";
  const RecordNode& defaults = dggContainer.children[2];
  EXPECT_EQ(defaults.header.type, ODRAW_OPT);
  EXPECT_EQ(defaults.header.instance, 6);
  // An entry is a 16-bit id followed by its 32-bit value, so the value of the first property is at
  // byte 2.
  EXPECT_EQ(BodyU16(group, defaults, 0), 0x0181);
  EXPECT_EQ(BodyU32(group, defaults, 2), 0x00FFB800u);
  const RecordNode& split = dggContainer.children[3];
  EXPECT_EQ(split.header.type, ODRAW_SPLIT_MENU_COLORS);
  EXPECT_EQ(BodyU32(group, split, 12), 0x100000F7u);
}

TEST(OfficeDrawingWriter, ShapesAfterANestedGroupAreCounted) {
  CMemoryStream stream(64, 64);
  COfficeDrawingWriter writer(stream, 1);
  writer.BeginContainer(ODRAW_PP_DRAWING, 0);
  writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
  writer.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
  const CRectangle rect(0, 0, 100, 100);
  // A group with a rectangle is nested in the patriarch's group and writes a shape atom for
  // itself.
  writer.BeginGroup(&rect, 0, nullptr, nullptr, false, false);
  writer.WriteShapeRectangle();
  writer.EndGroup();
  writer.WriteShapeRectangle();  // after the nested group
  writer.EndGroup();
  writer.EndContainer();
  writer.EndContainer();
  RecordNode tree = ParseStream(stream);
  // The patriarch, the nested group's own shape and the two rectangles.
  EXPECT_EQ(tree.Count(ODRAW_SP), 4u);
  const RecordNode* dg = tree.Find(ODRAW_DG);
  EXPECT_EQ(BodyU32(stream, *dg, 0), 4u) << "every shape atom written is counted";
  EXPECT_EQ(writer.GetTotalShapes(), 4u);
}

TEST(OfficeDrawingWriter, GroupsNestBeyondThirtyOneContainers) {
  CMemoryStream stream(64, 64);
  COfficeDrawingWriter writer(stream, 1);
  writer.BeginContainer(ODRAW_PP_DRAWING, 0);
  writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
  writer.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
  const CRectangle rect(0, 0, 100, 100);
  // With the patriarch's group and the two outer containers, more than 40 containers are open at
  // the deepest point. The alternating flip gives neighbouring levels different flags.
  for (int level = 0; level < 40; ++level) writer.BeginGroup(&rect, 4550, nullptr, &rect, level % 2 == 0, false);
  writer.WriteShapeRectangle();
  for (int level = 0; level < 40; ++level) writer.EndGroup();
  writer.EndGroup();
  writer.EndContainer();
  writer.EndContainer();
  EXPECT_EQ(writer.GetOpenContainerCount(), 0u);
  EXPECT_EQ(writer.GetGroupLevel(), 0u);
  RecordNode tree = ParseStream(stream);
  EXPECT_EQ(tree.Count(ODRAW_SPGR_CONTAINER), 41u);
  EXPECT_EQ(tree.Count(ODRAW_CLIENT_ANCHOR), 1u) << "only the first level has a client anchor";
  // The patriarch has no anchor and the first nested group has the client anchor, which leaves
  // child anchors for the other 39 of the 40.
  EXPECT_EQ(tree.Count(ODRAW_CHILD_ANCHOR), 39u);
  const RecordNode* rotation = tree.Find(ODRAW_OPT);
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(BodyU16(stream, *rotation, 0), 0x0004);
  // 4550 hundredths of a degree are written as 45 whole degrees in 16.16 fixed point.
  EXPECT_EQ(BodyU32(stream, *rotation, 2), 0x002D0000u);
  // 41 group shapes, the patriarch among them, and the rectangle.
  EXPECT_EQ(BodyU32(stream, *tree.Find(ODRAW_DG), 0), 42u);
}

TEST(OfficeDrawingWriter, ANullGroupRectangleIsEmpty) {
  CMemoryStream stream(64, 64);
  COfficeDrawingWriter writer(stream, 1);
  writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
  writer.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
  // The marker is the stream position of the group's rectangle. It has to be fetched before
  // EndGroup, which drops it.
  const std::uint32_t spgr = writer.FindMarker(MARKER_GROUP_RECT);
  EXPECT_NE(spgr, 0u);
  writer.EndGroup();
  writer.EndContainer();
  stream.Seek(spgr);
  std::int32_t values[4] = {};
  stream.ReadQuad32(values);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 0);
  // An empty rectangle has -32767 as its right and bottom edge, so zeros here would mean something
  // else.
  EXPECT_EQ(values[2], -32767);
  EXPECT_EQ(values[3], -32767);
  EXPECT_FALSE(writer.HasMarker(MARKER_GROUP_RECT)) << "ending the group drops its markers";
}

TEST(OfficeDrawingWriter, GroupRectAndClientAnchorArePatchedThroughTheirMarkers) {
  CMemoryStream stream(64, 64);
  COfficeDrawingWriter writer(stream, 1);
  writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
  writer.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
  const CRectangle small(1, 2, 3, 4);
  writer.BeginGroup(&small, 0, nullptr, nullptr, true, true);
  // Patching seeks back into records already written. If it did not return to this position, the
  // following records would overwrite them.
  const std::uint32_t end = stream.Tell();
  // Levels count from 1 for the patriarch, so 2 is the nested group. Both calls need the group
  // still open, as its markers go when it ends.
  writer.SetGroupRect(2, CRectangle(10, 20, 30, 40));
  writer.SetClientAnchor(2, CRectangle(100, 200, 70000, 400));
  EXPECT_EQ(stream.Tell(), end) << "patching comes back";
  writer.EndGroup();
  writer.EndGroup();
  writer.EndContainer();
  RecordNode tree = ParseStream(stream);
  // In the drawing container, child 0 is the drawing atom and child 1 the patriarch's group. In a
  // group, child 0 is the group's own shape container and its members follow, so the nested group
  // is child 1 again.
  const RecordNode* nestedGroup = &tree.children[0].children.at(1).children.at(1);
  ASSERT_EQ(nestedGroup->header.type, ODRAW_SPGR_CONTAINER);
  const RecordNode& own = nestedGroup->children.at(0);
  const RecordNode& spgr = own.children.at(0);
  EXPECT_EQ(BodyU32(stream, spgr, 0), 10u);
  EXPECT_EQ(BodyU32(stream, spgr, 12), 40u);
  const RecordNode& shape = own.children.at(1);
  EXPECT_EQ(BodyU32(stream, shape, 4), SHAPE_GROUP | SHAPE_HAS_ANCHOR | SHAPE_FLIP_H | SHAPE_FLIP_V);
  const RecordNode& anchor = own.children.at(2);
  EXPECT_EQ(anchor.header.type, ODRAW_CLIENT_ANCHOR);
  EXPECT_EQ(BodyU16(stream, anchor, 0), 200) << "top first";
  EXPECT_EQ(BodyU16(stream, anchor, 2), 100);
  // The anchor holds 16-bit values in the order top, left, right, bottom. 70000 would wrap to
  // 4464.
  EXPECT_EQ(BodyU16(stream, anchor, 4), 32767) << "clamped, not wrapped";
}

TEST(DrawingRecordWriter, MarkersFindPatchAndKeepPositionZero) {
  CMemoryStream stream(64, 64);
  CDrawingRecordWriter writer(stream, 0);
  // Four words to patch, with the stream left at 16, behind the last one.
  for (int i = 0; i < 4; ++i) stream.WriteUInt32(0);
  writer.AddPersistMarker(7, 0);
  // FindMarker gives 0 both for a marker at position 0 and for a missing key, so HasMarker is
  // needed to tell them apart.
  EXPECT_EQ(writer.FindMarker(7 | MARKER_PERSIST), 0u);
  EXPECT_EQ(writer.HasMarker(7 | MARKER_PERSIST), 1);
  // PatchMarker takes the bare key 7 and finds the marker stored under the key with the persist
  // bit. It returns the stream to 16.
  EXPECT_TRUE(writer.PatchMarker(7, 0xABCD));
  EXPECT_EQ(stream.Tell(), 16u);
  // An unknown key fails without writing or moving the stream.
  EXPECT_FALSE(writer.PatchMarker(8, 1));
  EXPECT_FALSE(writer.SeekToMarker(8));
  EXPECT_EQ(stream.Tell(), 16u);
  stream.Seek(0);
  std::uint32_t value = 0;
  stream.ReadUInt32(value);
  EXPECT_EQ(value, 0xABCDu);

  // SetMarker adds the key if it is missing and returns the position held before, 0 for none.
  // ReplaceMarker also returns the old position but leaves an unknown key unknown.
  EXPECT_EQ(writer.SetMarker(3, 8), 0u);
  EXPECT_EQ(writer.SetMarker(3, 12), 8u);
  EXPECT_EQ(writer.ReplaceMarker(3, 4), 12u);
  EXPECT_EQ(writer.ReplaceMarker(4, 4), 0u);
  EXPECT_EQ(writer.HasMarker(4), 0) << "replace adds nothing";
  // AddMarker does not look for the key, so 3 now has two pairs, and RemoveMarker has to take
  // both.
  writer.AddMarker(3, 9);
  writer.RemoveMarker(3);
  EXPECT_EQ(writer.HasMarker(3), 0) << "every pair of the key goes";
}

// A container holding one atom of four bytes, the stream at its end.
struct ClosedContainer {
  // The writer keeps working on the stream, which must therefore be declared before it to be
  // constructed first. The container's header is at 0, the atom's at 8, its body at 16, and both
  // end at 20, where the 4-byte tail begins.
  ClosedContainer() : writer(stream, 0) {
    writer.BeginContainer(0x0FF0, 0);
    writer.WriteAtomHeader(4, 0x0FF1, 0, 0);
    stream.WriteUInt32(0x11111111);
    writer.EndContainer();
    stream.WriteUInt32(0x22222222);  // after the container
    stream.Seek(20);
  }
  CMemoryStream stream{64, 64};
  CDrawingRecordWriter writer;
};

TEST(DrawingRecordWriter, InsertingAtAContainersEndGrowsItOnlyWithFlagZero) {
  for (int flag : {1, 0}) {
    ClosedContainer c;
    // One marker exactly at the point of insertion and one before it, as the border case is the
    // one that could go either way.
    c.writer.AddMarker(1, 20);
    c.writer.AddMarker(2, 15);
    c.writer.InsertSpace(8, flag);
    // InsertSpace leaves the stream at the start of the new space, ready for the caller to fill
    // it.
    EXPECT_EQ(c.stream.Tell(), 20u);
    c.stream.WriteUInt32(0x33333333);
    c.stream.WriteUInt32(0x44444444);
    EXPECT_EQ(c.writer.FindMarker(1), 28u) << "a marker at the point moves";
    EXPECT_EQ(c.writer.FindMarker(2), 15u);
    c.stream.Seek(0);
    CPptRecordHeader container;
    ReadRecordHeader(c.stream, container);
    // The length was 12, the atom's header and body. With flag 0 the new 8 bytes belong to the
    // container that ends at this point, with flag 1 they lie behind it.
    EXPECT_EQ(container.length, flag == 1 ? 12u : 20u) << flag;
    c.stream.Seek(28);
    std::uint32_t moved = 0;
    c.stream.ReadUInt32(moved);
    EXPECT_EQ(moved, 0x22222222u) << "the tail moved up";
    EXPECT_EQ(c.stream.Seek(STREAM_SEEK_END_POS), 32u);
  }
}

TEST(DrawingRecordWriter, InsertedSpaceKeepsOpenContainersAndEnclosingRecordsRight) {
  CMemoryStream stream(64, 64);
  CDrawingRecordWriter writer(stream, 0);
  writer.BeginContainer(0x0FF0, 0);  // stays open
  writer.BeginContainer(0x0FF2, 0);  // closed below
  writer.WriteAtomHeader(4, 0x0FF1, 0, 0);
  // Three headers of 8 bytes lie before this, so it is position 24, the start of the first atom's
  // body.
  const std::uint32_t inside = stream.Tell();
  stream.WriteUInt32(0x11111111);
  writer.EndContainer();
  writer.BeginContainer(0x0FF3, 0);  // open while space goes in before it
  writer.WriteAtomHeader(4, 0x0FF4, 0, 0);
  // The marker lies behind the point of insertion, at 44, and has to become 50.
  writer.AddPersistMarker(1, stream.Tell());
  // Space inside the closed container's atom body, in front of its data.
  const std::uint32_t end = stream.Tell();
  stream.Seek(inside);
  // The space is inside two closed records and the open outer container, and in front of another
  // open one. The closed records need longer lengths, and the open container behind must have its
  // start moved, or EndContainer would write its length in the wrong place.
  writer.InsertSpace(6, 1);
  stream.Write("abcdef", 6);
  // What was the end of the stream now lies 6 bytes further on.
  stream.Seek(end + 6);
  stream.WriteUInt32(0x55555555);
  writer.EndContainer();
  writer.EndContainer();
  // Overwrites the 0x55555555 written after the insertion. An unmoved marker would hit the bytes 6
  // positions earlier.
  EXPECT_TRUE(writer.PatchMarker(1, 0x66666666));
  RecordNode tree = ParseStream(stream);
  ASSERT_EQ(tree.children.size(), 1u);
  const RecordNode& outer = tree.children[0];
  EXPECT_EQ(outer.header.length, stream.Seek(STREAM_SEEK_END_POS) - 8);
  ASSERT_EQ(outer.children.size(), 2u);
  EXPECT_EQ(outer.children[0].header.length, 8u + 4 + 6);
  EXPECT_EQ(outer.children[0].children.at(0).header.length, 10u);
  EXPECT_EQ(outer.children[1].header.type, 0x0FF3);
  // The second container moved by 6 bytes but did not grow.
  EXPECT_EQ(outer.children[1].header.length, 8u + 4);
  EXPECT_EQ(BodyU32(stream, outer.children[1].children.at(0), 0), 0x66666666u) << "the marker moved with its record";
}

TEST(DrawingRecordWriter, InsertSpaceRefusesALengthPastThirtyTwoBits) {
  CMemoryStream stream(64, 64);
  CDrawingRecordWriter writer(stream, 0);
  // The header claims far more than the 4 bytes that follow. Adding 0x20 to 0xFFFFFFF0 would wrap
  // the length to 0x10, so the insertion must fail before it moves or changes anything.
  writer.WriteAtomHeader(0xFFFFFFF0u, 0x0FF1, 0, 0);
  stream.WriteUInt32(1);
  stream.Seek(8);
  writer.InsertSpace(0x20, 0);
  EXPECT_NE(stream.GetError(), STG_OK);
  EXPECT_EQ(stream.Seek(STREAM_SEEK_END_POS), 12u) << "nothing moved";
}

TEST(DrawingRecordWriter, TheStandAloneDrawingGroupTakesClustersAndTheStore) {
  CMemoryStream stream(64, 0x10000);
  CMemoryStream pictures(64, 64);
  CDrawingRecordWriter writer(stream, 2);
  writer.BeginContainer(ODRAW_DGG_CONTAINER, 0);
  const std::uint8_t rows[8] = {};
  writer.AddPatternBlip(pictures, rows, 8);
  for (int d = 0; d < 2; ++d) {
    // The drawings go straight into the open group container, behind the drawing group's atom.
    writer.BeginContainer(ODRAW_DG_CONTAINER, 0);
    writer.BeginGroup(nullptr, 0, nullptr, nullptr, false, false);
    // With its patriarch the first drawing has 1501 shapes, 1024 + 477, and so takes two clusters.
    // The second has 3, which makes 1504 in all.
    for (int i = 0; i < (d == 0 ? 1500 : 2); ++i) writer.WriteShapeRectangle();
    writer.EndGroup();
    writer.EndContainer();
  }
  // Has to come after the last drawing, when the clusters are known, and before EndContainer. The
  // third cluster and the picture store go in front of the drawings already written, which move
  // up.
  writer.FinishDrawingGroup(&pictures);
  writer.EndContainer();
  RecordNode tree = ParseStream(stream);
  ASSERT_EQ(tree.children.size(), 1u);
  const RecordNode& dggContainer = tree.children[0];
  const RecordNode& dgg = dggContainer.children.at(0);
  EXPECT_EQ(dgg.header.type, ODRAW_DGG);
  EXPECT_EQ(dgg.header.length, 16u + 3 * 8) << "a third cluster was inserted";
  EXPECT_EQ(BodyU32(stream, dgg, 4), 4u);
  EXPECT_EQ(BodyU32(stream, dgg, 8), 1504u);
  const std::uint32_t pairs[6] = {1, 1024, 1, 477, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BodyU32(stream, dgg, 16 + 4 * i), pairs[i]) << i;
  const RecordNode& store = dggContainer.children.at(1);
  EXPECT_EQ(store.header.type, ODRAW_BSTORE_CONTAINER);
  // One BSE of 44 bytes with its blip of 105 inside, because the picture stream was passed.
  EXPECT_EQ(store.header.length, 44u + 105);
  EXPECT_EQ(dggContainer.Count(ODRAW_DG_CONTAINER), 2u);
}

TEST(DrawingRecordWriter, SeekToRecordTypeEntersContainersAndSkipsAtoms) {
  CMemoryStream stream(64, 64);
  CDrawingRecordWriter writer(stream, 0);
  writer.WriteAtomHeader(8, 0x0FF5, 0, 0);  // an atom whose body looks like a header
  // These 8 bytes are the body of the atom before them. A search that entered atoms would stop
  // here, at 16, and take them for the record it wants.
  writer.WriteAtomHeader(0, 0x0FF7, 0, 0);
  writer.BeginContainer(0x0FF0, 0);
  writer.WriteAtomHeader(4, 0x0FF6, 0, 0);
  stream.WriteUInt32(0);
  writer.WriteAtomHeader(0, 0x0FF7, 0, 0);
  writer.EndContainer();
  stream.Seek(0);
  EXPECT_EQ(writer.SeekToRecordType(0x0FF7), 1);
  // The first atom ends at 16. The container's header, an atom of 12 bytes and the header found
  // bring the stream to 44, the start of the record's body.
  EXPECT_EQ(stream.Tell(), 16u + 8 + 12 + 8) << "after the header of the one inside the container";
  stream.Seek(0);
  EXPECT_EQ(writer.SeekToRecordType(0x0FF8), 0);
  EXPECT_EQ(stream.Tell(), 0u) << "back where it started";
}

// Rectangles include their right and bottom edges: 10 + 5 - 1 = 14 and 20 + 3 - 1 = 22. A size of
// 0 would put the edge before the start, so that edge alone is set to EMPTY.
TEST(DrawingHost, RectanglesFromAPointAndASize) {
  EXPECT_EQ(CDrawingHost::MakeRect(10, 20, 5, 3), CRectangle(10, 20, 14, 22));
  EXPECT_EQ(CDrawingHost::MakeRect(10, 20, 0, 3), CRectangle(10, 20, CRectangle::EMPTY, 22));
  EXPECT_EQ(CDrawingHost::MakeRect(10, 20, 5, 0), CRectangle(10, 20, 14, CRectangle::EMPTY));
}

TEST(ShapeIdList, TheSolverNamesTheConnectedShapes) {
  CMemoryStream stream(64, 64);
  CShapeIdList list;
  list.WriteSolver(stream);
  EXPECT_EQ(stream.Tell(), 0u) << "no rule, no solver";
  // Pairs an object's number with the shape id it was written under. The rules name objects by
  // number, and WriteSolver turns the numbers into ids.
  list.Add(0, 1025);
  list.Add(1, 1026);
  list.Add(2, 1027);
  list.AddConnectorRule(2, 0, 1);
  // Object 9 was never added, so this rule's second end has no shape.
  list.AddConnectorRule(2, 0, 9);
  list.WriteSolver(stream);
  RecordNode tree = ParseStream(stream);
  const RecordNode& solver = tree.children.at(0);
  EXPECT_EQ(solver.header.type, ODRAW_SOLVER_CONTAINER);
  EXPECT_EQ(solver.header.instance, 2);
  ASSERT_EQ(solver.children.size(), 2u);
  const std::uint32_t first[6] = {2, 1025, 1026, 1027, 0, 0};
  // The fields are rule id, the shapes at both ends, the connector and the two connection sites.
  // Rule ids go up in twos. The unknown end is written as shape 0 with site 0xFFFFFFFF, and the
  // rule itself is kept.
  const std::uint32_t second[6] = {4, 1025, 0, 1027, 0, 0xFFFFFFFFu};
  for (std::uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(BodyU32(stream, solver.children[0], 4 * i), first[i]) << i;
    EXPECT_EQ(BodyU32(stream, solver.children[1], 4 * i), second[i]) << i;
  }
}

}  // namespace
