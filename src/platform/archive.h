#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

// Failure while reading a file or clipboard record.
class CArchiveException : public std::exception {
public:
    enum Cause { none, badIndex, endOfFile };

    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    Cause m_cause;
    const char* what() const noexcept override;
};

// A reader or writer over an in-memory byte buffer. Files and clipboard blocks are read whole
// and written whole; the archive never touches anything outside its buffer.
class CArchive {
public:
    // Loading archive over bytes it copies.
    explicit CArchive(std::span<const std::uint8_t> data);
    // Storing archive that collects bytes.
    CArchive();

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // Loading. Every read past the end throws CArchiveException(endOfFile).
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDWord();
    // Copies as many bytes as remain (at most n), then throws endOfFile if that was fewer than n.
    void Read(std::uint8_t* out, std::size_t n);
    void Skip(std::size_t n);
    void Seek(std::size_t position);
    std::size_t GetPosition() const { return m_pos; }
    std::size_t GetLength() const { return m_data.size(); }

    // Storing.
    void WriteByte(std::uint8_t b);
    void WriteWord(std::uint16_t w);
    void WriteDWord(std::uint32_t d);
    void Write(const std::uint8_t* bytes, std::size_t n);

    const std::vector<std::uint8_t>& Bytes() const { return m_data; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(m_data); }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_storing;
};
