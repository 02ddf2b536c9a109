// A face of a font collection as a font file of its own, so that the
// table offsets of what the font-data call answers are valid in it.
#pragma once

#include <cstddef>
#include <vector>

// The collection's face whose 'head' table equals head, rebuilt as a
// stand-alone font file (its offset table, directory and tables); empty
// when no face matches or the collection is damaged. Data that is not a
// collection is answered as it is.
std::vector<unsigned char> StandaloneFontFace(const unsigned char* data, std::size_t size, const unsigned char* head,
                                              std::size_t headSize);
