#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "penfile/linepass.h"
#include "penfile/linestyle.h"

// The byte forms of the two clipboard formats: one line-style record ("Mapinfo Line") and one
// pass record ("Mapinfo Line Pass"), exactly as inside a pen file.
inline constexpr const char* kLineStyleFormat = "Mapinfo Line";
inline constexpr const char* kLinePassFormat = "Mapinfo Line Pass";

std::vector<std::uint8_t> LineStyleToBytes(const CLineStyle& style);
std::vector<std::uint8_t> LinePassToBytes(const CLinePass& pass);

// Read a record from the start of the block; bytes after it are ignored. Damaged data throws
// CArchiveException and nothing partial is handed out.
std::unique_ptr<CLineStyle> LineStyleFromBytes(std::span<const std::uint8_t> bytes);
std::unique_ptr<CLinePass> LinePassFromBytes(std::span<const std::uint8_t> bytes);

// The message the user sees for a refused paste.
std::string ArchiveExceptionText(const class CArchiveException& e);
