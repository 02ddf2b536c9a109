// CDirRecord: loading and storing directory records, and the name order of the sibling trees.
#include "storage/CDirRecord.h"

#include <cstring>

#include "platform/base/CodePage.h"
#include "storage/CMemoryStream.h"

namespace {

// Simple upper-casing of the letters that names in other writers' files use;
// the order only has to agree with theirs, not with every locale.
char16_t UpperUnit(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c < 0x80) return c;
  // Latin-1, Greek and Cyrillic small letters here sit 0x20 above their capitals, so 0xE9 becomes
  // 0xC9. The division sign 0xF7 has no case, and the final sigma 0x3C2 has no capital at 0x3A2,
  // so both are left out.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
    return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  // In these ranges a capital has the even code and its small letter the next odd one: 0x101
  // becomes 0x100.
  if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4FF)) && (c & 1))
    return static_cast<char16_t>(c - 1);
  // Here the parity is the other way round, with the capital odd: 0x13A becomes 0x139.
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !(c & 1)) return static_cast<char16_t>(c - 1);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  return c;
}

}  // namespace

void CDirRecord::InitialiseEmpty() {
  std::memset(m_name, 0, sizeof m_name);
  m_nameSize = 0;
  m_type = TYPE_EMPTY;
  m_flags = 0;
  m_left = m_right = m_child = -1;
  std::memset(m_classId, 0, sizeof m_classId);
  m_userFlags = 0;
  m_created = m_modified = 0;
  m_start = -2;
  m_size = 0;
  m_reserved = 0;
  // Both derived forms go with the name, since Compare looks at m_order alone and would otherwise
  // still order the record by its old name.
  m_key.Empty();
  m_order.clear();
}

bool CDirRecord::SetName(const CString& name) {
  // The name goes through the ANSI code page both ways, so that a name read
  // back is the name that was given.
  const std::u16string wide = CodePageToUtf16(std::string_view(name.c_str(), name.GetLength()), CP_ACP);
  // Tested before any member is written, so a refused name leaves the record as it was. The limit
  // of 31 keeps the last of the 32 units as a zero terminator.
  if (wide.size() > static_cast<std::size_t>(kMaxNameLength)) return false;
  std::memset(m_name, 0, sizeof m_name);
  for (std::size_t i = 0; i < wide.size(); ++i) m_name[i] = wide[i];
  // The size is in bytes and counts the terminator: ten characters give 22.
  m_nameSize = static_cast<std::uint16_t>(wide.size() * 2 + 2);
  BuildNameForms();
  return true;
}

CString CDirRecord::GetName() const {
  // Undoes the size rule of SetName: 22 bytes give 10 characters. A size of 0 gives -1, so the
  // loop does not run and the name is empty.
  const int units = m_nameSize / 2 - 1;
  std::u16string wide;
  for (int i = 0; i < units && i < 32; ++i) wide.push_back(static_cast<char16_t>(m_name[i]));
  const std::string narrow = Utf16ToCodePage(wide, CP_ACP);
  return CString(narrow.c_str(), static_cast<int>(narrow.size()));
}

void CDirRecord::CopyNameFrom(const CDirRecord& other) {
  std::memcpy(m_name, other.m_name, sizeof m_name);
  m_nameSize = other.m_nameSize;
  m_key = other.m_key;
  m_order = other.m_order;
}

// Has to run after every change to m_name or m_nameSize. m_order is built from the stored UTF-16
// units, not from the narrow name, so the tree order does not depend on the code page.
void CDirRecord::BuildNameForms() {
  m_key = GetName();
  m_key.MakeUpper(GetACP());
  m_order.clear();
  const int units = m_nameSize / 2 - 1;
  for (int i = 0; i < units && i < 32; ++i) m_order.push_back(UpperUnit(static_cast<char16_t>(m_name[i])));
}

std::int32_t CDirRecord::GetLink(int which) const {
  switch (which) {
    case LINK_LEFT: return m_left;
    case LINK_RIGHT: return m_right;
    case LINK_CHILD: return m_child;
    case LINK_START: return m_start;
    default: return -1;
  }
}

void CDirRecord::SetLink(int which, std::int32_t value) {
  switch (which) {
    case LINK_LEFT: m_left = value; break;
    case LINK_RIGHT: m_right = value; break;
    case LINK_CHILD: m_child = value; break;
    case LINK_START: m_start = value; break;
    default: break;
  }
}

void CDirRecord::SetClassId(const std::uint8_t classId[16]) { std::memcpy(m_classId, classId, sizeof m_classId); }

// Reads the fields in exactly the order Store writes them; the two must change together, and the
// widths must still add up to 128 bytes.
bool CDirRecord::Load(const std::uint8_t* bytes) {
  std::uint8_t copy[kSize];
  std::memcpy(copy, bytes, kSize);
  CMemoryStream in(copy, kSize, STG_READ);
  for (std::uint16_t& unit : m_name) in.ReadUInt16(unit);
  in.ReadUInt16(m_nameSize).ReadUChar(m_type).ReadUChar(m_flags);
  in.ReadInt32(m_left).ReadInt32(m_right).ReadInt32(m_child);
  in.Read(m_classId, sizeof m_classId);
  std::uint32_t low = 0, high = 0;
  in.ReadUInt32(m_userFlags).ReadUInt32(low).ReadUInt32(high);
  // Times are stored low half first: low 2 and high 1 give 0x100000002.
  m_created = (std::uint64_t{high} << 32) | low;
  in.ReadUInt32(low).ReadUInt32(high);
  m_modified = (std::uint64_t{high} << 32) | low;
  in.ReadInt32(m_start).ReadUInt32(m_size).ReadUInt32(m_reserved);
  // A size of 64 gives 31 characters and passes, 66 gives 32 and fails. By then the fields are
  // overwritten but the name forms are not rebuilt, so a record that failed to load must not be
  // used.
  if (m_nameSize / 2 - 1 >= 32) return false;
  BuildNameForms();
  return true;
}

void CDirRecord::Store(std::uint8_t* bytes) const {
  CMemoryStream out(bytes, kSize, STG_READWRITE);
  for (std::uint16_t unit : m_name) out.WriteUInt16(unit);
  out.WriteUInt16(m_nameSize).WriteUChar(m_type).WriteUChar(m_flags);
  out.WriteInt32(m_left).WriteInt32(m_right).WriteInt32(m_child);
  out.Write(m_classId, sizeof m_classId);
  out.WriteUInt32(m_userFlags);
  out.WriteUInt32(static_cast<std::uint32_t>(m_created)).WriteUInt32(static_cast<std::uint32_t>(m_created >> 32));
  out.WriteUInt32(static_cast<std::uint32_t>(m_modified)).WriteUInt32(static_cast<std::uint32_t>(m_modified >> 32));
  out.WriteInt32(m_start).WriteUInt32(m_size).WriteUInt32(m_reserved);
}

// The sign tells where other lies, seen from this record: with "AA" here and "B" there the result
// is -1, because length decides before spelling. Names that differ only in case give 0 and so
// count as the same entry.
int CDirRecord::Compare(const CDirRecord& other) const {
  if (other.m_order.size() != m_order.size()) return other.m_order.size() < m_order.size() ? -1 : 1;
  const int c = other.m_order.compare(m_order);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
