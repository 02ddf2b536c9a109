// CDirRecord: one 128-byte directory record of a compound file, with the name forms used to find and order entries.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/CString.h"

class CDirRecord {
public:
  static constexpr std::uint32_t kSize = 128;
  static constexpr int kMaxNameLength = 31;
  enum Link : int { LINK_LEFT = 0, LINK_RIGHT = 1, LINK_CHILD = 2, LINK_START = 3 };
  enum : std::uint8_t { TYPE_EMPTY = 0, TYPE_STORAGE = 1, TYPE_STREAM = 2, TYPE_ROOT = 5 };
  // The colour byte of a node in the stored sibling tree.
  enum : std::uint8_t { COLOUR_RED = 0, COLOUR_BLACK = 1 };

  CDirRecord() { InitialiseEmpty(); }

  // All zero except the three links (-1) and the start page (-2).
  void InitialiseEmpty();
  // False, with nothing changed, for a name of more than 31 characters.
  bool SetName(const CString& name);
  CString GetName() const;
  // Takes the other record's name as it stands, in every form.
  void CopyNameFrom(const CDirRecord& other);
  // The upper-cased narrow name.
  const CString& GetKey() const { return m_key; }
  std::uint16_t GetNameSize() const { return m_nameSize; }

  std::int32_t GetLink(int which) const;
  void SetLink(int which, std::int32_t value);
  void SetTime(int which, std::uint64_t value) { (which == 0 ? m_created : m_modified) = value; }
  std::uint64_t GetTime(int which) const { return which == 0 ? m_created : m_modified; }
  void SetClassId(const std::uint8_t classId[16]);
  const std::uint8_t* GetClassId() const { return m_classId; }
  std::uint8_t GetType() const { return m_type; }
  void SetType(std::uint8_t type) { m_type = type; }
  std::uint8_t GetFlags() const { return m_flags; }
  void SetFlags(std::uint8_t flags) { m_flags = flags; }
  std::uint32_t GetUserFlags() const { return m_userFlags; }
  void SetUserFlags(std::uint32_t flags) { m_userFlags = flags; }
  std::uint32_t GetSize() const { return m_size; }
  void SetSize(std::uint32_t size) { m_size = size; }

  // False for a name field that claims more than 31 characters.
  bool Load(const std::uint8_t* bytes);
  void Store(std::uint8_t* bytes) const;

  // Negative when other orders before this record: shorter names first,
  // names of one length by their upper-cased characters.
  int Compare(const CDirRecord& other) const;

private:
  void BuildNameForms();

  std::uint16_t m_name[32];
  std::uint16_t m_nameSize;
  std::uint8_t m_type;
  std::uint8_t m_flags;
  std::int32_t m_left;
  std::int32_t m_right;
  std::int32_t m_child;
  std::uint8_t m_classId[16];
  std::uint32_t m_userFlags;
  std::uint64_t m_created;
  std::uint64_t m_modified;
  std::int32_t m_start;
  std::uint32_t m_size;
  std::uint32_t m_reserved;
  CString m_key;
  std::u16string m_order;
};
