// A strict reader of office-drawing record trees for the export tests:
// every container's children must fill it exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/presentation/PptRecords.h"
#include "storage/CBinaryStream.h"

namespace odraw_test {

struct RecordNode {
  CPptRecordHeader header;
  std::vector<RecordNode> children;

  // The first child of a type, depth first, or null.
  const RecordNode* Find(std::uint16_t type) const {
    for (const RecordNode& child : children) {
      if (child.header.type == type) return &child;
      if (const RecordNode* found = child.Find(type)) return found;
    }
    return nullptr;
  }
  std::size_t Count(std::uint16_t type) const {
    std::size_t n = 0;
    for (const RecordNode& child : children) n += (child.header.type == type ? 1 : 0) + child.Count(type);
    return n;
  }
};

// Reads the records from begin to end into out; a header or record that
// overruns its parent is a test failure.
inline void ParseRecords(CBinaryStream& stream, std::uint64_t begin, std::uint64_t end,
                         std::vector<RecordNode>& out) {
  std::uint64_t position = begin;
  while (position < end) {
    ASSERT_LE(position + 8, end) << "a header runs past its parent at " << position;
    stream.Seek(static_cast<std::uint32_t>(position));
    RecordNode node;
    ReadRecordHeader(stream, node.header);
    ASSERT_TRUE(PptStreamGood(stream)) << "unreadable header at " << position;
    ASSERT_LE(node.header.End(), end) << "record 0x" << std::hex << node.header.type << " at " << std::dec
                                      << position << " overruns its parent";
    if (node.header.IsContainer()) ParseRecords(stream, node.header.BodyStart(), node.header.End(), node.children);
    position = node.header.End();
    out.push_back(std::move(node));
  }
}

// The whole stream as one tree under a root of type 0.
inline RecordNode ParseStream(CBinaryStream& stream) {
  RecordNode root;
  const std::uint32_t end = stream.Seek(STREAM_SEEK_END_POS);
  root.header.length = end;
  ParseRecords(stream, 0, end, root.children);
  return root;
}

// 32-bit and 16-bit values of a record's body.
inline std::uint32_t BodyU32(CBinaryStream& stream, const RecordNode& node, std::uint32_t offset) {
  stream.Seek(static_cast<std::uint32_t>(node.header.BodyStart()) + offset);
  std::uint32_t value = 0;
  stream.ReadUInt32(value);
  return value;
}
inline std::uint16_t BodyU16(CBinaryStream& stream, const RecordNode& node, std::uint32_t offset) {
  stream.Seek(static_cast<std::uint32_t>(node.header.BodyStart()) + offset);
  std::uint16_t value = 0;
  stream.ReadUInt16(value);
  return value;
}
inline std::vector<std::uint8_t> Body(CBinaryStream& stream, const RecordNode& node) {
  std::vector<std::uint8_t> bytes(node.header.length);
  stream.Seek(static_cast<std::uint32_t>(node.header.BodyStart()));
  stream.Read(bytes.data(), node.header.length);
  return bytes;
}

}  // namespace odraw_test
