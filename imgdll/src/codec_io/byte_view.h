// Bounds-checked little-endian access to a byte buffer, for the parsers of our own formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace imgdll {

class ByteView {
public:
    ByteView() = default;
    explicit ByteView(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    size_t size() const { return m_bytes.size(); }
    const uint8_t* data() const { return m_bytes.data(); }
    // True when [pos, pos + count) lies inside the buffer; immune to overflow.
    bool Has(uint64_t pos, uint64_t count) const {
        return pos <= m_bytes.size() && count <= m_bytes.size() - pos;
    }
    // The accessors below expect the caller to have checked Has().
    uint8_t U8(size_t pos) const { return m_bytes[pos]; }
    uint16_t U16(size_t pos) const {
        return static_cast<uint16_t>(m_bytes[pos] | (m_bytes[pos + 1] << 8));
    }
    int16_t S16(size_t pos) const { return static_cast<int16_t>(U16(pos)); }
    uint32_t U32(size_t pos) const {
        return static_cast<uint32_t>(m_bytes[pos]) |
               (static_cast<uint32_t>(m_bytes[pos + 1]) << 8) |
               (static_cast<uint32_t>(m_bytes[pos + 2]) << 16) |
               (static_cast<uint32_t>(m_bytes[pos + 3]) << 24);
    }
    int32_t S32(size_t pos) const { return static_cast<int32_t>(U32(pos)); }
    // The bytes [pos, pos + count); the caller has checked Has().
    std::span<const uint8_t> Sub(size_t pos, size_t count) const {
        return m_bytes.subspan(pos, count);
    }

private:
    std::span<const uint8_t> m_bytes;
};

}  // namespace imgdll
