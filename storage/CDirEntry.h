// CDirEntry: a storage or stream of a compound file in memory: its records, its place in the name tree and its data.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/CAvlNode.h"
#include "storage/CDirRecord.h"

class CCompoundIo;
class CDirectoryStream;
class CPageStream;
class CTempStream;

class CDirEntry : public CAvlNode {
public:
  CDirEntry(CCompoundIo* io, const CDirRecord& record);
  ~CDirEntry() override;

  std::int16_t Compare(const CAvlNode& other) const override;

  CDirRecord& Working() { return m_working; }
  const CDirRecord& Working() const { return m_working; }
  CDirRecord& Committed() { return m_committed; }
  const CDirRecord& Committed() const { return m_committed; }
  std::int32_t GetWorkingStart() const { return m_working.GetLink(CDirRecord::LINK_START); }
  void SetWorkingStart(std::int32_t page) { m_working.SetLink(CDirRecord::LINK_START, page); }
  std::uint32_t GetWorkingSize() const { return m_working.GetSize(); }
  void SetWorkingSize(std::uint32_t size) { m_working.SetSize(size); }
  bool IsStorage() const;

  // Tree.
  CDirEntry* GetParent() const { return m_parent; }
  void SetParent(CDirEntry* parent) { m_parent = parent; }
  CAvlNode** ChildSlot() { return &m_children; }
  CDirEntry* FirstChild() const;
  std::int32_t GetRecordNumber() const { return m_recordNumber; }
  // Numbers this entry, its siblings below it and its children in pre-order
  // and writes the links into the committed records.
  void SetIndex(std::int32_t& counter);
  bool Store(CDirectoryStream& directory);
  bool IsDirty() const;
  // For a storage: no entry anywhere below it has the other's name.
  bool IsContained(const CDirEntry& other) const;
  void Invalidate(bool flag);
  // Removes invalid children from the tree; those still open stay alive as
  // zombies.
  void CleanUp(bool flag);

  // Data.
  bool OpenStream(bool forceBig);
  CPageStream* GetDataStream() const { return m_stream.get(); }
  std::uint32_t GetSize() const;
  std::uint32_t GetPosition() const { return m_position; }
  std::uint32_t Seek(std::uint32_t offset);
  std::uint32_t Read(void* buffer, std::uint32_t count);
  std::uint32_t Write(const void* buffer, std::uint32_t count);
  // New bytes read as zeros.
  bool SetSize(std::uint32_t size);
  bool CopyTo(CDirEntry& other);
  bool MakeCopy();
  void DropCopy();
  // Forgets the transacted and the saved copy: the data read as last written
  // to the file.
  void DropCopies();
  bool CommitCopy();
  bool StoreStreams();
  bool Commit();
  void Revert();
  bool HasTransactedCopy() const { return m_copy != nullptr; }
  bool HasSavedCopy() const { return m_saved != nullptr; }

  // State flags.
  bool m_dirty = false;
  bool m_created = false;
  bool m_removed = false;
  bool m_renamed = false;
  bool m_invalid = false;
  bool m_pendingInvalid = false;
  bool m_zombie = false;
  // Kept by the storage layer: how often the entry is open, the first
  // opener's mode, and whether changes go straight to the data.
  std::uint16_t m_openCount = 0;
  std::uint16_t m_openMode = 1;
  bool m_direct = true;

  void SetDirty() { m_dirty = true; }

private:
  template <class F>
  void ForEachChild(F&& f) const;
  bool EnsureStream();
  void ResetWorking();
  void ClearDirty();
  // SetSize without clearing the new bytes, for writes that fill them.
  bool Resize(std::uint32_t size);
  void KeepDataLinks();
  bool CopyData(CPageStream& from, CPageStream& to, std::uint32_t bytes);

  CCompoundIo* m_io;
  CDirRecord m_committed;
  CDirRecord m_working;
  CDirEntry* m_parent = nullptr;
  CAvlNode* m_children = nullptr;
  std::unique_ptr<CPageStream> m_stream;
  std::unique_ptr<CTempStream> m_copy;
  std::unique_ptr<CTempStream> m_saved;
  std::int32_t m_recordNumber = -1;
  std::uint32_t m_position = 0;

  friend class CDirectoryStream;
};
