#pragma once

#include <cstdint>
#include <vector>

// Small pen files whose offset tables ask for far more than they hold: many entries sharing one
// record, or a 32-bit count. Loading them must stay within bounded memory and time.
namespace crafted {

using Bytes = std::vector<std::uint8_t>;

inline void PutWord(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// entries table entries (16-bit count) all pointing at one record of passCount passes of
// codeBytes code bytes each (code 1, Draw to End, repeated).
inline Bytes SharedRecord(std::uint32_t entries, int passCount, int codeBytes)
{
    Bytes file = {'P', 'E', 'N', '2', 0, 0};
    PutWord(file, entries);
    const std::uint32_t record = 8 + 2 * entries;
    for (std::uint32_t i = 0; i < entries; ++i)
        PutWord(file, record);
    file.insert(file.end(), {static_cast<std::uint8_t>(passCount), 0, 0});
    for (int p = 0; p < passCount; ++p) {
        file.push_back(static_cast<std::uint8_t>(codeBytes + 1));
        file.insert(file.end(), static_cast<std::size_t>(codeBytes), 1);
        file.push_back(0);
    }
    return file;
}

// The worst case: 32,000 entries sharing one record of 255 full passes (129 KB).
inline Bytes SharedFullRecord() { return SharedRecord(32000, 255, 254); }

// 30,000 entries sharing a record of 255 empty passes: millions of pass objects if each entry
// took its own copy.
inline Bytes SharedEmptyPasses() { return SharedRecord(30000, 255, 0); }

// The 32-bit count form: count entries all pointing at the empty record formed by the count's
// own high half (bytes 10 and 11 are 0 while count < 65536). Without a count below 65536 the
// entries point at offset 10 all the same.
inline Bytes Count32(std::uint32_t count, std::uint32_t tableEntries)
{
    Bytes file = {'P', 'E', 'N', '2', 0, 0, 0xFF, 0xFF};
    PutWord(file, count & 0xFFFF);
    PutWord(file, count >> 16);
    for (std::uint32_t i = 0; i < tableEntries; ++i)
        PutWord(file, 10);
    return file;
}

} // namespace crafted
