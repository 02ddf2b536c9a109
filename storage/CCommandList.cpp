// List of name and value texts, with a text form of blank-separated name=value pairs.
#include "storage/CCommandList.h"

#include "storage/CBinaryStream.h"

namespace {

// Keeps name and value texts as heap-allocated pairs in an untyped pointer list that owns them,
// and turns them into one line of text and back. Append makes a pair and Clear frees it;
// assignment, destruction and SetText all go through Clear. GetText quotes values so that SetText
// can split the line at blanks again.
struct CommandPair {
  CString name;
  CString value;
};

// Lets the getters return a reference even when there is no pair; the static lives on after the
// call.
const CString& EmptyText() {
  static const CString empty;
  return empty;
}

}  // namespace

CCommandList::CCommandList() : CBlockList(1024, 16, 16) {}

CCommandList::CCommandList(const CCommandList& other) : CCommandList() {
  *this = other;
}

CCommandList& CCommandList::operator=(const CCommandList& other) {
  // Without this, Clear would destroy the pairs about to be copied.
  if (this == &other) return *this;
  Clear();
  for (std::uint32_t i = 0; i < other.Count(); ++i) Append(other.GetName(i), other.GetValue(i));
  return *this;
}

CCommandList::~CCommandList() {
  Clear();
}

void CCommandList::Append(const CString& name, const CString& value) {
  Insert(new CommandPair{name, value}, Count());
}

void CCommandList::Clear() {
  // The pairs are deleted while the base list still holds their pointers.
  for (std::uint32_t i = 0; i < Count(); ++i) delete static_cast<CommandPair*>(GetObject(i));
  CBlockList::Clear();
}

const CString& CCommandList::GetName(std::uint32_t index) const {
  const auto* pair = static_cast<const CommandPair*>(GetObject(index));
  return pair ? pair->name : EmptyText();
}

const CString& CCommandList::GetValue(std::uint32_t index) const {
  const auto* pair = static_cast<const CommandPair*>(GetObject(index));
  return pair ? pair->value : EmptyText();
}

CString CCommandList::GetText() const {
  CString text;
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (i) text += ' ';
    text += GetName(i);
    text += '=';
    const CString& value = GetValue(i);
    // An empty value is quoted as well and appears as name="". The value a "b" is written as "a
    // ""b""".
    if (value.Find(' ') >= 0 || value.Find('"') >= 0 || value.IsEmpty()) {
      text += '"';
      for (int c = 0; c < value.GetLength(); ++c) {
        if (value[c] == '"') text += '"';  // a doubled quote stands for one
        text += value[c];
      }
      text += '"';
    } else {
      text += value;
    }
  }
  return text;
}

// A word without an equals sign becomes a name with an empty value: x=1 y gives two pairs.
void CCommandList::SetText(const CString& text) {
  Clear();
  const int length = text.GetLength();
  int i = 0;
  while (i < length) {
    while (i < length && text[i] == ' ') ++i;
    if (i >= length) break;
    CString name, value;
    while (i < length && text[i] != '=' && text[i] != ' ') name += text[i++];
    if (i < length && text[i] == '=') {
      ++i;
      // A quote counts as opening only directly after the equals sign; elsewhere in a value it is
      // an ordinary character.
      if (i < length && text[i] == '"') {
        // A doubled quote yields one quote and a single one ends the value. If none closes it, the
        // value runs to the end of the text.
        for (++i; i < length; ++i) {
          if (text[i] == '"') {
            if (i + 1 < length && text[i + 1] == '"') {
              value += '"';
              ++i;
            } else {
              ++i;
              break;
            }
          } else {
            value += text[i];
          }
        }
      } else {
        while (i < length && text[i] != ' ') value += text[i++];
      }
    }
    Append(name, value);
  }
}

void CCommandList::Write(CBinaryStream& stream) const {
  stream.WriteUInt(Count());
}

void CCommandList::Read(CBinaryStream& stream) {
  unsigned int count = 0;
  stream.ReadUInt(count);
  // Leaves before count is used, so a failed read adds no pairs.
  if (stream.GetError() != STG_OK) return;
  if (count > MAX_READ_COUNT) {
    stream.SetError(STG_E_FORMAT);
    return;
  }
  for (unsigned int i = 0; i < count; ++i) Append(CString(), CString());
}
