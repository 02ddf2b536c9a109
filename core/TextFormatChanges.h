// The records with which callers change the format of a range of text, a
// paragraph attribute or a text-block cell.
#pragma once

#include <cstdint>

// Mask bits of a character format change; the first one set decides.
constexpr uint32_t CharFormatFace = 0x20000000;
constexpr uint32_t CharFormatSize = 0x80000000;
constexpr uint32_t CharFormatColor = 0x40000000;
constexpr uint32_t CharFormatAllStyles = 0x1000000;

// One character attribute over [start, end); an end of -1 is the text's
// length. The context only travels into the undo record.
struct CTextFormatChange {
  int32_t value = 0;
  uint32_t mask = 0;
  int32_t start = 0;
  int32_t end = -1;
  int32_t context = 0;
};

// One paragraph attribute for every paragraph the range reaches.
struct CParaFormatChange {
  double value = 0.0;
  int32_t start = 0;
  int32_t end = -1;
  int32_t context = 0;
};

// One text-block cell (vertical alignment, margins, background).
struct CBlockPropertyChange {
  double value = 0.0;
  int32_t context = 0;
};
