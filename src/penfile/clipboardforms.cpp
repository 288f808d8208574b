/*
 * Converts a line style or a pass to bytes and back by running the object's own record routines
 * over an in-memory CArchive.
 */
#include "penfile/clipboardforms.h"

#include <string>

#include "platform/archive.h"
#include "platform/strings.h"

std::vector<std::uint8_t> LineStyleToBytes(const CLineStyle& style)
{
    CArchive ar;
    style.WriteRecord(ar);
    return ar.TakeBytes();
}

std::vector<std::uint8_t> LinePassToBytes(const CLinePass& pass)
{
    CArchive ar;
    pass.WriteRecord(ar);
    return ar.TakeBytes();
}

// The unique_ptr owns the object while it is being read, so an exception from ReadRecord destroys
// it on the way out.
std::unique_ptr<CLineStyle> LineStyleFromBytes(std::span<const std::uint8_t> bytes)
{
    CArchive ar(bytes);
    auto style = std::make_unique<CLineStyle>();
    style->ReadRecord(ar);
    return style;
}

std::unique_ptr<CLinePass> LinePassFromBytes(std::span<const std::uint8_t> bytes)
{
    CArchive ar(bytes);
    auto pass = std::make_unique<CLinePass>();
    pass->ReadRecord(ar);
    return pass;
}

std::string ArchiveExceptionText(const CArchiveException& e)
{
    // Every cause other than endOfFile gets the bad-format text.
    const int id = e.m_cause == CArchiveException::endOfFile ? Ids::IDS_ARCHIVE_END_OF_FILE : Ids::IDS_ARCHIVE_BAD_FORMAT;
    return FormatString(id, LoadString(Ids::IDS_UNNAMED_FILE));
}
