#pragma once

#include <array>
#include <cstdint>

// The bytes a new object of each code the editor inserts starts with.
struct InsertedCode {
    std::uint8_t code;
    std::uint8_t size;
    std::array<std::uint8_t, 4> bytes;
    // A point takes the offsets (bytes 2 on) of the object it follows, so it starts where the
    // figure's previous point stands.
    bool copiesOffsets;
    // A Begin is inserted with its first point: the point's code, else 0.
    std::uint8_t firstPoint;
};

// The entry for code; null for a code the editor does not insert.
const InsertedCode* FindInsertedCode(int code);

// The bytes an insert of code adds, a Begin with its first point; 0 for a code not inserted.
int InsertedByteCount(int code);
