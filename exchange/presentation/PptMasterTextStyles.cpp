/*
 * Turns the text style atoms of a main master into character and paragraph formats for nine text
 * types with five outline levels each. The constructor does all the reading: types 0 to 4 start
 * from defaults, the atoms are laid over them, and types 5 to 8 start from a copy of the title or
 * body. Each level's masks say which fields follow, so a field skipped or read out of order shifts
 * everything behind it. The lookups return pointers into this object's own storage, which last
 * only as long as it does.
 */
#include "exchange/presentation/PptMasterTextStyles.h"

#include <algorithm>

#include "exchange/presentation/PptRecords.h"
#include "storage/CBinaryStream.h"

namespace {

constexpr std::uint16_t kTextMasterStyleAtom = 4003;

}  // namespace

CPptMasterTextStyles::CPptMasterTextStyles(CBinaryStream& stream, std::uint32_t length) {
  // The defaults have to be there before the first atom, because the later types copy from types 0
  // and 1 and a mask changes only the fields it names.
  for (int type = 0; type <= 4; ++type) SetDefaults(type);
  const std::uint32_t start = stream.Tell();
  const std::uint64_t end = std::uint64_t{start} + length;

  // Up to the first style atom, then through the consecutive ones.
  bool inStyles = false;
  std::uint64_t position = start;
  while (position + 8 <= end) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    const std::uint32_t next = ChildEnd(header, end);
    if (!PptStreamGood(stream) || next == 0) break;
    if (header.type != kTextMasterStyleAtom) {
      // The style atoms form one unbroken run, so the first other record behind them ends the
      // walk.
      if (inStyles) break;
      position = next;
      continue;
    }
    inStyles = true;
    position = next;
    const int type = header.instance;
    if (type >= kTypes) continue;
    // The copy takes the base as it stands now, so a title or body atom is inherited only if it
    // came earlier.
    if (type >= 5) CopyFromBase(type);
    std::uint16_t levels = 0;
    stream.ReadUInt16(levels);
    // Levels beyond the fifth are not read. The walk still finds the next record, since it goes on
    // from the record's end and not from where reading stopped.
    levels = std::min<std::uint16_t>(levels, kLevels);
    for (int level = 0; level < levels && PptStreamGood(stream) && stream.Tell() < next; ++level) {
      // In the early types a deeper level starts as a copy of the level above it, so a level 2
      // that names no size has that of level 1. The late types keep the levels copied from their
      // base instead.
      if (type <= 4 && level > 0) {
        (*m_Character[type])[level] = (*m_Character[type])[level - 1];
        (*m_Paragraph[type])[level] = (*m_Paragraph[type])[level - 1];
      }
      if (type >= 5) {
        // The late types have one more 16-bit word before each level's masks.
        std::uint16_t dropped = 0;
        stream.ReadUInt16(dropped);
      }
      ReadParagraphStyle(stream, type, level);
      ReadCharacterStyle(stream, type, level);
    }
  }
  // Late types without an atom are filled only now, so they take the title or body in its final
  // state.
  for (int type = 5; type < kTypes; ++type)
    if (m_Character[type] == nullptr) CopyFromBase(type);
  stream.Seek(start);
}

CPptMasterTextStyles::~CPptMasterTextStyles() = default;

const CPptCharacterStyle* CPptMasterTextStyles::Character(int type, int level) const {
  if (type < 0 || type >= kTypes || level < 0 || level >= kLevels || m_Character[type] == nullptr) return nullptr;
  return &(*m_Character[type])[level];
}

const CPptParagraphStyle* CPptMasterTextStyles::Paragraph(int type, int level) const {
  if (type < 0 || type >= kTypes || level < 0 || level >= kLevels || m_Paragraph[type] == nullptr) return nullptr;
  return &(*m_Paragraph[type])[level];
}

void CPptMasterTextStyles::SetDefaults(int type) {
  const bool title = type == 0 || type == 6;
  CPptCharacterStyle character;
  character.colour = title ? 0x08000003 : 0x08000001;
  character.colourCopy = character.colour;
  // The title gets 44, type 2 gets 12, types 3 and 4 get 24, and the body gets 32.
  character.size = title ? 44 : type == 2 ? 12 : (type == 3 || type == 4) ? 24 : 32;
  CPptParagraphStyle paragraph;
  const bool body = type == 1 || type == 5 || type == 7 || type == 8;
  paragraph.hasBullet = body ? 1 : 0;
  paragraph.bulletColour = title ? 0x08000003 : 0x08000000;
  paragraph.spaceBefore = type == 2 ? 30 : body ? 20 : 0;
  m_Character[type] = std::make_unique<CharacterLevels>();
  m_Paragraph[type] = std::make_unique<ParagraphLevels>();
  m_Character[type]->fill(character);
  m_Paragraph[type]->fill(paragraph);
}

void CPptMasterTextStyles::CopyFromBase(int type) {
  // The centred title looks like the title, the other late types like the
  // body, until their own atom says otherwise.
  const int base = type == 6 ? 0 : 1;
  // The levels are copied by value, so what a late type's atom changes does not reach the base.
  m_Character[type] = std::make_unique<CharacterLevels>(*m_Character[base]);
  m_Paragraph[type] = std::make_unique<ParagraphLevels>(*m_Paragraph[base]);
}

void CPptMasterTextStyles::ReadParagraphStyle(CBinaryStream& stream, int type, int level) {
  CPptParagraphStyle& p = (*m_Paragraph[type])[level];
  std::uint32_t mask = 0;
  stream.ReadUInt32(mask);
  std::uint16_t value = 0;
  // Reads one word if at least one of the given bits is set; otherwise the stream stays put and
  // the field keeps its earlier value.
  auto read16 = [&stream, &value, mask](std::uint32_t bits) {
    if ((mask & bits) == 0) return false;
    stream.ReadUInt16(value);
    return true;
  };
  // The four lowest bits share a single word. A mask of 0x4 still consumes it but leaves hasBullet
  // alone.
  if (read16(0x000F) && (mask & 0x1) != 0) p.hasBullet = value & 1;
  if (read16(0x0080)) p.bulletCharacter = value;
  if (read16(0x0010)) p.bulletFont = value;
  if (read16(0x0040)) p.bulletSize = value;
  if ((mask & 0x0020) != 0) {
    std::uint32_t colour = 0;
    stream.ReadUInt32(colour);
    p.bulletColour = colour < 0x01000000 ? 0x08000000 : colour;
  }
  // Passes over one word for each set bit. In consecutive mode the first clear bit ends it: with
  // bits 22, 23 and 25 set, two words are read.
  auto skipRunFrom = [&](int bit, bool consecutive, int lastBit) {
    for (int b = bit; b <= lastBit; ++b) {
      if ((mask & (1u << b)) == 0) {
        if (consecutive) break;
        continue;
      }
      stream.ReadUInt16(value);
    }
  };
  // The first level of the early types stores its fields in another order and under partly
  // different bits than all other levels, so the two branches cannot be merged.
  if (level == 0 && type <= 4) {
    if (read16(0x0F00)) p.alignment = value & 3;
    if (read16(0x1000)) p.lineSpacing = value;
    if (read16(0x2000)) p.spaceBefore = value;
    if (read16(0x4000)) p.spaceAfter = value;
    if (read16(0x8000)) p.leftMargin = value;
    if (read16(0x10000)) p.indent = value;
    if (read16(0x20000)) p.tabSize = value;
    if (read16(0x200000) && value != 0) {
      std::uint32_t dropped = 0;
      stream.ReadUInt32(dropped);
    }
    // Nothing is kept of these words; they are read to bring the stream to the next field.
    read16(0x40000);
    read16(0x80000);
    read16(0x100000);
    skipRunFrom(22, true, 31);
  } else {
    if (read16(0x0800)) p.alignment = value & 3;
    if (read16(0x1000)) p.lineSpacing = value;
    if (read16(0x2000)) p.spaceBefore = value;
    if (read16(0x4000)) p.spaceAfter = value;
    read16(0x8000);
    if (read16(0x0100)) p.leftMargin = value;
    read16(0x0200);
    if (read16(0x0400)) p.indent = value;
    read16(0x10000);
    read16(0x20000);
    skipRunFrom(18, false, type >= 5 ? 18 : 31);
  }
}

void CPptMasterTextStyles::ReadCharacterStyle(CBinaryStream& stream, int type, int level) {
  CPptCharacterStyle& c = (*m_Character[type])[level];
  std::uint32_t mask = 0;
  stream.ReadUInt32(mask);
  if ((mask & 0xFFFF) != 0) {
    std::uint16_t flags = 0;
    stream.ReadUInt16(flags);
    const auto masked = static_cast<std::uint16_t>(mask & 0xFFFF);
    // Only the bits named in the mask change: bold on with a mask of 0x2 and flags of 0x2 gives
    // 0x3, bold and italic.
    c.style = static_cast<std::uint16_t>((c.style & ~masked) | (flags & masked));
  }
  // The early types store bits 21 to 23 right after bit 16, the late types in rising order. Both
  // tables name each bit from 16 to 31 once.
  static constexpr int kEarlyOrder[] = {16, 21, 22, 23, 17, 18, 19, 20, 24, 25, 26, 27, 28, 29, 30, 31};
  static constexpr int kLateOrder[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  const int* order = type <= 4 ? kEarlyOrder : kLateOrder;
  for (int k = 0; k < 16; ++k) {
    const int bit = order[k];
    if ((mask & (1u << bit)) == 0) continue;
    std::uint16_t value = 0;
    // The colour is the one field of four bytes; every other set bit stands for a word, which is
    // read even if its value is not used.
    if (bit == 18) {
      std::uint32_t colour = 0;
      stream.ReadUInt32(colour);
      c.colour = colour == 0 ? 0x08000000 : colour;
      continue;
    }
    stream.ReadUInt16(value);
    if (bit == 16) c.font = value;
    if (bit == 17) c.size = value;
    if (bit == 19) c.position = value;
    if (bit == 21) c.secondFont = static_cast<std::int16_t>(value);
  }
}
