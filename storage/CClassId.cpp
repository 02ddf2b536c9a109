// 16-byte class identifier kept in a shared, counted body, and a list of them.
#include "storage/CClassId.h"

#include "storage/CBinaryStream.h"

#include <cctype>
#include <cstddef>
#include <cstring>

// Keeps a 16-byte identifier as a counted body that several identifiers and list entries point to,
// so copying one only raises a count. Whatever changes a value first calls MakeOwnBody, which
// splits off a private copy while others still hold the body, so a change never shows through
// another holder. Comparison goes by the fields, so equal identifiers in separate bodies match.
// The list stores bare body pointers and holds one use for each entry, given back in its
// destructor.
struct CClassIdBody {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};
  // Wider than the 16 bits of the original so that sharing one body among
  // many holders cannot wrap the count and free it while still in use.
  std::uint32_t useCount = 1;
};

namespace {

// Shared by every default identifier; its count never returns to zero, so it
// is never freed.
CClassIdBody* EmptyBody() {
  // The body starts with a count of 1 that belongs to this pointer. Any identifier on it therefore
  // sees a count of at least 2, and MakeOwnBody copies it before a change.
  static CClassIdBody* body = new CClassIdBody;
  return body;
}

void AddUse(CClassIdBody* body) { ++body->useCount; }

void DropUse(CClassIdBody* body) {
  if (--body->useCount == 0) delete body;
}

// Goes field by field with memcpy, so the source needs no alignment and the integers take the
// machine's own byte order: on a little-endian machine the bytes 01 02 03 04 give data1
// 0x04030201.
void StoreBytes(CClassIdBody* body, const std::uint8_t bytes[16]) {
  std::memcpy(&body->data1, bytes, 4);
  std::memcpy(&body->data2, bytes + 4, 2);
  std::memcpy(&body->data3, bytes + 6, 2);
  std::memcpy(body->data4, bytes + 8, 8);
}

void LoadBytes(const CClassIdBody* body, std::uint8_t bytes[16]) {
  std::memcpy(bytes, &body->data1, 4);
  std::memcpy(bytes + 4, &body->data2, 2);
  std::memcpy(bytes + 6, &body->data3, 2);
  std::memcpy(bytes + 8, body->data4, 8);
}

// Leaves out useCount, which differs between equal identifiers.
bool SameBytes(const CClassIdBody* a, const CClassIdBody* b) {
  return a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3 &&
         std::memcmp(a->data4, b->data4, 8) == 0;
}

// The value of one hexadecimal digit, or -1.
int HexDigit(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (!std::isxdigit(c)) return -1;
  if (c >= '0' && c <= '9') return c - '0';
  return std::toupper(c) - 55;
}

// Reads exactly the given number of digits and leaves p behind the last one. On failure p already
// stands past the bad character and value holds a partial result.
bool ReadHex(const char*& p, int digits, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexDigit(*p++);
    if (d < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return true;
}

}  // namespace

CClassId::CClassId() : m_body(EmptyBody()) {
  AddUse(m_body);
}

// The new body already counts this holder, so AddUse must not be called here.
CClassId::CClassId(const std::uint8_t bytes[16]) : m_body(new CClassIdBody) {
  StoreBytes(m_body, bytes);
}

CClassId::CClassId(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, std::uint8_t b0, std::uint8_t b1,
                   std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                   std::uint8_t b7)
    : m_body(new CClassIdBody{data1, data2, data3, {b0, b1, b2, b3, b4, b5, b6, b7}, 1}) {}

// Adds a use of its own; the caller keeps the one it has.
CClassId::CClassId(CClassIdBody* shared) : m_body(shared) {
  AddUse(m_body);
}

CClassId::CClassId(const CClassId& other) : m_body(other.m_body) {
  AddUse(m_body);
}

CClassId& CClassId::operator=(const CClassId& other) {
  // The new body is counted before the old one is dropped; in the other order, self-assignment
  // could free the body it is about to keep.
  AddUse(other.m_body);
  DropUse(m_body);
  m_body = other.m_body;
  return *this;
}

CClassId::~CClassId() {
  DropUse(m_body);
}

void CClassId::MakeOwnBody() {
  // A count of 1 means this identifier is the sole holder and may write in place.
  if (m_body->useCount < 2) return;
  auto* own = new CClassIdBody(*m_body);
  // The copy took over the shared count too, so it is set back to this one holder.
  own->useCount = 1;
  DropUse(m_body);
  m_body = own;
}

bool CClassId::operator==(const CClassId& other) const {
  return SameBytes(m_body, other.m_body);
}

// Orders by data3 and data4 first, as raw bytes in memory order, then by data2 and last by data1
// as numbers. Identifiers made by counting up data1 thus sort next to each other.
bool CClassId::operator<(const CClassId& other) const {
  std::uint8_t a[16], b[16];
  LoadBytes(m_body, a);
  LoadBytes(other.m_body, b);
  const int tail = std::memcmp(a + 6, b + 6, 10);
  if (tail != 0) return tail < 0;
  if (m_body->data2 != other.m_body->data2) return m_body->data2 < other.m_body->data2;
  return m_body->data1 < other.m_body->data1;
}

CClassId& CClassId::operator+=(std::uint32_t amount) {
  MakeOwnBody();
  const std::uint32_t old = m_body->data1;
  m_body->data1 = old + amount;
  // A sum smaller than before means data1 wrapped: 0xFFFFFFFF plus 2 gives 1, and data2 goes up by
  // one.
  if (m_body->data1 < old) ++m_body->data2;
  return *this;
}

void CClassId::SetBytes(const std::uint8_t bytes[16]) {
  MakeOwnBody();
  StoreBytes(m_body, bytes);
}

// The pointer leads into the body itself, so it holds good only while that body lives and shows
// later changes made in place.
const std::uint8_t* CClassId::GetBytes() const {
  // The body's fields lie back to back in the usual identifier layout.
  static_assert(offsetof(CClassIdBody, data4) == 8);
  return reinterpret_cast<const std::uint8_t*>(m_body);
}

std::uint32_t CClassId::Data1() const { return m_body->data1; }
std::uint16_t CClassId::Data2() const { return m_body->data2; }
std::uint16_t CClassId::Data3() const { return m_body->data3; }
const std::uint8_t* CClassId::Data4() const { return m_body->data4; }
std::uint32_t CClassId::ShareCount() const { return m_body->useCount; }

bool CClassId::IsEmpty() const {
  return SameBytes(m_body, EmptyBody());
}

// Takes 36 characters with hyphens at 8, 13, 18 and 23, without braces and in either letter case.
// The fields are set only after all digits have been read, so a bad text leaves the identifier as
// it was.
bool CClassId::ParseIdText(const CString& text) {
  if (text.GetLength() != 36) return false;
  const char* s = text;
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  const char* p = s;
  std::uint32_t d1, d2, d3, byte;
  if (!ReadHex(p, 8, d1)) return false;
  ++p;
  if (!ReadHex(p, 4, d2)) return false;
  ++p;
  if (!ReadHex(p, 4, d3)) return false;
  ++p;
  std::uint8_t d4[8];
  for (int i = 0; i < 8; ++i) {
    // Steps over the hyphen at 23, which follows the first two bytes of data4.
    if (i == 2) ++p;
    if (!ReadHex(p, 2, byte)) return false;
    d4[i] = static_cast<std::uint8_t>(byte);
  }
  MakeOwnBody();
  m_body->data1 = d1;
  m_body->data2 = static_cast<std::uint16_t>(d2);
  m_body->data3 = static_cast<std::uint16_t>(d3);
  std::memcpy(m_body->data4, d4, 8);
  return true;
}

CString CClassId::GetCInitializerText() const {
  CString text;
  text.Format("0x%8.8lX,0x%4.4X,0x%4.4X", static_cast<unsigned long>(m_body->data1), m_body->data2, m_body->data3);
  for (std::uint8_t b : m_body->data4) {
    CString part;
    part.Format(",0x%2.2x", b);
    text += part;
  }
  return text;
}

// The first three groups come out in upper case, the last two in lower case; ParseIdText reads
// both.
CString CClassId::GetHyphenatedText() const {
  const std::uint8_t* d = m_body->data4;
  CString text;
  text.Format("%8.8lX-%4.4X-%4.4X-%2.2x%2.2x-%2.2x%2.2x%2.2x%2.2x%2.2x%2.2x",
              static_cast<unsigned long>(m_body->data1), m_body->data2, m_body->data3, d[0], d[1], d[2], d[3], d[4],
              d[5], d[6], d[7]);
  return text;
}

void CClassId::Read(CBinaryStream& stream) {
  // Other holders of the old body keep their value.
  MakeOwnBody();
  unsigned int d1 = 0;
  std::uint16_t d2 = 0, d3 = 0;
  std::uint8_t d4[8] = {};
  stream.ReadUInt(d1).ReadUInt16(d2).ReadUInt16(d3);
  stream.Read(d4, 8);
  m_body->data1 = d1;
  m_body->data2 = d2;
  m_body->data3 = d3;
  std::memcpy(m_body->data4, d4, 8);
}

void CClassId::Write(CBinaryStream& stream) const {
  stream.WriteUInt(m_body->data1).WriteUInt16(m_body->data2).WriteUInt16(m_body->data3);
  stream.Write(m_body->data4, 8);
}

CClassIdList::CClassIdList() : CBlockList(1024, 1, 1) {}

CClassIdList::~CClassIdList() {
  for (std::uint32_t i = CBlockList::Count(); i-- > 0;) DropUse(static_cast<CClassIdBody*>(CBlockList::GetObject(i)));
}

void CClassIdList::Append(const CClassId& id) {
  // This use belongs to the list entry and keeps the body alive after id is gone.
  AddUse(id.m_body);
  Insert(id.m_body, CBlockList::Count());
}

CClassId CClassIdList::GetObject(std::uint32_t index) const {
  auto* body = static_cast<CClassIdBody*>(CBlockList::GetObject(index));
  // A null entry becomes the empty identifier.
  return body ? CClassId(body) : CClassId();
}

bool CClassIdList::Contains(const CClassId& id) const {
  for (std::uint32_t i = CBlockList::Count(); i-- > 0;)
    if (SameBytes(static_cast<CClassIdBody*>(CBlockList::GetObject(i)), id.m_body)) return true;
  return false;
}
