/*
 * Holds a line style as an ordered list of separately allocated passes and converts it to and from
 * a binary record: count, extent and flags bytes, then the passes. Writing goes over the passes
 * twice, because the header sums them all up before the first one is written. Counting, sizing and
 * writing skip empty passes alike, and must stay in step.
 */
#include "penfile/linestyle.h"

#include <algorithm>

#include "platform/archive.h"

std::unique_ptr<CLineStyle> CLineStyle::Clone() const
{
    auto copy = std::make_unique<CLineStyle>();
    for (const auto& pass : *this)
        copy->push_back(std::make_unique<CLinePass>(*pass));
    return copy;
}

void CLineStyle::ReadRecord(CArchive& ar)
{
    const std::uint8_t passCount = ar.ReadByte();
    ar.Skip(2);   // extent and flags are recomputed on every write
    reserve(size() + passCount);
    for (int i = 0; i < passCount; ++i) {
        // Appended before it is read, so a failing pass stays as the failure left it.
        push_back(std::make_unique<CLinePass>());
        back()->ReadRecord(ar);
    }
}

void CLineStyle::WriteRecord(CArchive& ar) const
{
    std::uint8_t extent = 0;
    std::uint8_t flags = 0;
    for (const auto& pass : *this) {
        if (pass->empty())
            continue;
        const std::uint16_t ef = pass->GetExtentAndFlags();
        extent = std::max<std::uint8_t>(extent, static_cast<std::uint8_t>(ef >> 8));
        flags |= static_cast<std::uint8_t>(ef & 0xFF);
    }
    // Holds at most 255; 256 non-empty passes would be stored as 0.
    ar.WriteByte(static_cast<std::uint8_t>(NonEmptyPassCount()));
    ar.WriteByte(extent);
    ar.WriteByte(flags);
    for (const auto& pass : *this)
        if (!pass->empty())
            pass->WriteRecord(ar);
}

std::size_t CLineStyle::RecordSizeUnbounded() const
{
    std::size_t size = 3;
    // Each pass adds its length byte and closing zero: passes of 4, 0 and 10 bytes give 3 + 6 + 12
    // = 21.
    for (const auto& pass : *this)
        if (!pass->empty())
            size += pass->size() + 2;
    return size;
}

std::uint16_t CLineStyle::GetRecordSize() const { return static_cast<std::uint16_t>(RecordSizeUnbounded()); }

int CLineStyle::NonEmptyPassCount() const
{
    return static_cast<int>(std::count_if(begin(), end(), [](const auto& p) { return !p->empty(); }));
}

void CLineStyle::MovePass(int from, int to)
{
    const int count = static_cast<int>(size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    auto pass = std::move((*this)[static_cast<std::size_t>(from)]);
    // Moving 0 to 2 in A B C leaves B C, then gives B C A.
    erase(begin() + from);
    insert(begin() + to, std::move(pass));
}

CLinePass& CLineStyle::AddPass(CLinePass pass)
{
    push_back(std::make_unique<CLinePass>(std::move(pass)));
    // The reference survives later growth of the list, which moves only the pointers.
    return *back();
}
