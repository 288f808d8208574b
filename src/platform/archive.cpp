/*
 * Moves bytes, words and double words in and out of one in-memory vector, which loading walks with
 * a cursor and storing only appends to. Multi-byte values are put together and split by shifts,
 * low byte first, so the layout does not depend on the host. Reads and skips past the end throw,
 * while Seek clamps.
 */
#include "platform/archive.h"

#include <algorithm>
#include <cstring>

const char* CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case badIndex: return "bad format";
    case endOfFile: return "unexpected end of data";
    default: return "archive error";
    }
}

CArchive::CArchive(std::span<const std::uint8_t> data) : m_data(data.begin(), data.end()), m_storing(false) {}

CArchive::CArchive() : m_storing(true) {}

std::uint8_t CArchive::ReadByte()
{
    if (m_pos >= m_data.size())
        throw CArchiveException(CArchiveException::endOfFile);
    return m_data[m_pos++];
}

std::uint16_t CArchive::ReadWord()
{
    std::uint8_t b[2] = {};
    Read(b, 2);
    // Bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::ReadDWord()
{
    std::uint8_t b[4] = {};
    Read(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8)
        | (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void CArchive::Read(std::uint8_t* out, std::size_t n)
{
    const std::size_t available = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
    const std::size_t count = std::min(n, available);
    if (count > 0)
        std::memcpy(out, m_data.data() + m_pos, count);
    // The cursor moves before the throw, so a short read leaves it at the end, with the remaining
    // bytes already in out.
    m_pos += count;
    if (count < n)
        throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Skip(std::size_t n)
{
    // Compares n with what remains instead of adding it to the position, where a huge n could wrap
    // round.
    if (n > m_data.size() - std::min(m_pos, m_data.size())) {
        m_pos = m_data.size();
        throw CArchiveException(CArchiveException::endOfFile);
    }
    m_pos += n;
}

void CArchive::Seek(std::size_t position)
{
    m_pos = std::min(position, m_data.size());
}

void CArchive::WriteByte(std::uint8_t b) { m_data.push_back(b); }

void CArchive::WriteWord(std::uint16_t w)
{
    m_data.push_back(static_cast<std::uint8_t>(w & 0xFF));
    m_data.push_back(static_cast<std::uint8_t>(w >> 8));
}

void CArchive::WriteDWord(std::uint32_t d)
{
    // Low word first: 0x12345678 is stored as 78 56 34 12.
    WriteWord(static_cast<std::uint16_t>(d & 0xFFFF));
    WriteWord(static_cast<std::uint16_t>(d >> 16));
}

void CArchive::Write(const std::uint8_t* bytes, std::size_t n) { m_data.insert(m_data.end(), bytes, bytes + n); }
