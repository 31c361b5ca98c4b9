#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The eight bytes every PNG file starts with. Pictures are told apart by them, never by their
// names.
namespace image {

constexpr std::size_t PngSignatureSize = 8;
inline constexpr std::uint8_t PngSignature[PngSignatureSize]
    = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline bool hasPngSignature(const std::uint8_t *data, std::size_t size)
{
    return size >= PngSignatureSize && std::memcmp(data, PngSignature, PngSignatureSize) == 0;
}

} // namespace image
