// The main master's text styles: what a presentation's texts look like
// where their own style runs say nothing, per text type and outline level.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class CBinaryStream;

// One level's character format.
struct CPptCharacterStyle {
  std::uint32_t colourCopy = 0;
  std::uint32_t colour = 0;
  // Bit 0 bold, 1 italic, 2 underline.
  std::uint16_t style = 0;
  std::uint16_t font = 0;
  std::int16_t secondFont = -1;
  std::uint16_t size = 0;
  std::uint16_t position = 0;
};

// One level's paragraph format; the import applies only the alignment.
struct CPptParagraphStyle {
  std::uint32_t hasBullet = 0;
  std::uint16_t bulletCharacter = 8226;
  std::uint16_t bulletFont = 0;
  std::uint16_t bulletSize = 100;
  std::uint32_t bulletColour = 0;
  std::uint16_t alignment = 1;
  std::uint16_t lineSpacing = 100;
  std::uint16_t spaceBefore = 0;
  std::uint16_t spaceAfter = 0;
  std::uint16_t leftMargin = 0;
  std::uint16_t indent = 0;
  std::uint16_t tabSize = 576;
};

class CPptMasterTextStyles {
 public:
  static constexpr int kTypes = 9;
  static constexpr int kLevels = 5;

  // Reads the TextMasterStyleAtoms among the records from the stream's
  // position up to length bytes further (a MainMaster's body); the stream
  // is put back where it was. Types without an atom keep their defaults.
  CPptMasterTextStyles(CBinaryStream& stream, std::uint32_t length);
  virtual ~CPptMasterTextStyles();
  CPptMasterTextStyles(const CPptMasterTextStyles&) = delete;
  CPptMasterTextStyles& operator=(const CPptMasterTextStyles&) = delete;

  // Null for a type outside 0-8 or a level outside 0-4.
  const CPptCharacterStyle* Character(int type, int level) const;
  const CPptParagraphStyle* Paragraph(int type, int level) const;

 private:
  using CharacterLevels = std::array<CPptCharacterStyle, kLevels>;
  using ParagraphLevels = std::array<CPptParagraphStyle, kLevels>;

  void SetDefaults(int type);
  void CopyFromBase(int type);
  void ReadParagraphStyle(CBinaryStream& stream, int type, int level);
  void ReadCharacterStyle(CBinaryStream& stream, int type, int level);

  std::array<std::unique_ptr<CharacterLevels>, kTypes> m_Character;
  std::array<std::unique_ptr<ParagraphLevels>, kTypes> m_Paragraph;
};
