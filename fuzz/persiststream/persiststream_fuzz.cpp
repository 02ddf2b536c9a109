// Fuzz target: object lists and object tables of the persistent-object stream over arbitrary bytes,
// with objects that read children, then rectangles in compact form, a class identifier and a command list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/CClassId.h"
#include "storage/CCommandList.h"
#include "storage/CMemoryStream.h"
#include "storage/CPersistStream.h"
#include "storage/CRectangle.h"
#include "storage/CRefObjectList.h"

namespace {

// Reads a value, a child object and a list of further objects. It keeps a
// child only when the child is new, never a back reference, so that a stored
// graph whose back references form a cycle cannot keep itself alive.
class Node : public CPersistObject {
public:
  std::uint16_t GetClassId() const override { return 1; }
  void Save(CPersistStream& stream) override {}
  void Load(CPersistStream& stream) override {
    std::uint32_t value = 0;
    stream.ReadUInt32(value);
    CPersistObject* child = stream.ReadObject(value & 1);
    if (child && child->RefCount() == CRefCounted::FRESH) m_child = CObjectRef(child);
    if (value & 2) {
      CRefObjectList list;
      list.Read(stream);
    }
  }
  static std::uint32_t Create(CPersistObject** out) {
    *out = new Node;
    return 1;
  }

private:
  CObjectRef m_child;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  CPersistClassManager manager;
  manager.Register(1, Node::Create);
  CMemoryStream memory(copy.data(), static_cast<std::uint32_t>(copy.size()), STG_READ);
  {
    CPersistStream stream(&manager, &memory, 1u);
    CRefObjectList list;
    list.Read(stream);
    stream.ResetError();
    CPersistStream nested(&manager, &memory, &stream);
    CRefObjectList table;
    nested.ReadObjectTable(memory, table);
  }
  memory.ResetError();
  memory.Seek(0);
  memory.SetCompressMode(0xFFFF);
  CRectangle rect;
  rect.Read(memory);
  CIntegerPair pair;
  pair.Read(memory);
  CClassId id;
  id.Read(memory);
  CCommandList commands;
  commands.Read(memory);
  return 0;
}
