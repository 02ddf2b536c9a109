// The sound collection: names, identifiers and data of the presentation's
// sounds, held in memory.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "exchange/presentation/CPowerPointImporter.h"
#include "platform/base/CodePage.h"
#include "storage/CBinaryStream.h"
#include "storage/SvStorageStream.h"

namespace {

constexpr std::uint16_t kSoundCollection = 2020;
constexpr std::uint16_t kSound = 2022;
constexpr std::uint16_t kSoundData = 2023;
constexpr std::uint16_t kSoundString = 4026;
// No sound of a presentation comes near this; a larger length is damage.
constexpr std::uint32_t kMaxSoundBytes = 64u << 20;

// A name's last component: whatever folders it names are dropped, and a
// name that only climbs out of its folder is none.
CString SoundNameComponent(const std::string& name) {
  // Both separators count, so "C:\snd\ding.wav" gives "ding.wav". A name ending in a separator,
  // such as "snd/", gives an empty one.
  const std::size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last == "." || last == "..") last.clear();
  return CString(last.data(), static_cast<int>(last.size()));
}

}  // namespace

void CPowerPointImporter::ReadSoundCollectionAt(std::uint32_t offset) {
  CBinaryStream& stream = *m_pDocumentStream;
  if (!m_Readable) return;
  // The caller's position is noted before the jump, so that the last line can put it back whether
  // or not a collection was found at the offset.
  const std::uint32_t back = stream.Tell();
  stream.Seek(offset);
  CPptRecordHeader header;
  ReadRecordHeader(stream, header);
  if (PptStreamGood(stream) && header.type == kSoundCollection && header.End() <= m_FirstPass.m_StreamSize)
    ReadSoundCollection(header.length);
  stream.Seek(back);
}

void CPowerPointImporter::ReadSoundCollection(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  // The sum is made in 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits. It is then
  // cut to the stream's size, so a damaged length can't carry the walk past the end.
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kSound) ReadSound(header.length);
    return true;
  });
}

void CPowerPointImporter::ReadSound(std::uint32_t length) {
  CBinaryStream& stream = *m_pDocumentStream;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{stream.Tell()} + length, m_FirstPass.m_StreamSize);
  // Strings are told apart only by their order within the sound: the first is the name and the
  // third the identifier. A data record takes whatever was read before it, so the strings have to
  // precede it.
  int strings = 0;
  CString name;
  int identifier = -1;
  WalkChildren(stream, end, [&](const CPptRecordHeader& header) {
    if (header.type == kSoundString) {
      ++strings;
      if (strings != 1 && strings != 3) return true;
      std::string text;
      // The length is in bytes and the text is in two-byte units, so a record of 7 bytes gives 3
      // units.
      ReadUnicodeText(stream, header.length / 2, text);
      if (!PptStreamGood(stream)) return false;
      if (strings == 1) {
        name = SoundNameComponent(text);
      } else {
        char* stop = nullptr;
        const long value = std::strtol(text.c_str(), &stop, 10);
        // Text with no leading number, a negative one or one beyond int gives -1: "12" gives 12,
        // "abc" gives -1.
        identifier = stop != text.c_str() && value >= 0 && value <= 0x7FFFFFFF ? static_cast<int>(value) : -1;
      }
    } else if (header.type == kSoundData) {
      // Checked before the resize, so a damaged length isn't allocated.
      if (header.length > kMaxSoundBytes) return false;
      auto sound = std::make_unique<CPptSound>();
      sound->name = name;
      sound->identifier = identifier;
      sound->data.resize(header.length);
      if (stream.Read(sound->data.data(), header.length) != header.length) return false;
      // The list is made with the first complete sound; this code never leaves an empty one
      // behind.
      if (m_pSounds == nullptr) m_pSounds = std::make_unique<CPptSoundList>();
      m_pSounds->sounds.push_back(std::move(sound));
    }
    return true;
  });
}
