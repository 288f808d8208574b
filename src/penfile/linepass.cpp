#include "penfile/linepass.h"

#include <algorithm>
#include <cstdlib>

#include "penfile/passcodes.h"
#include "penfile/passstream.h"
#include "platform/archive.h"

namespace {

[[noreturn]] void ThrowBadIndex() { throw CArchiveException(CArchiveException::badIndex); }

// Checks one polygon or polyline group starting at i; answers its size or throws after cutting
// the pass back as loading keeps it.
std::size_t CheckGroup(CLinePass& pass, std::size_t i, std::uint8_t member, std::size_t slot)
{
    // A head cut off before its count cannot be complete whatever the count would be.
    const std::size_t k = i + 1 < pass.size() ? pass[i + 1] : 0;
    // Head and members are slot bytes each: a polygon at 0 with k = 2 needs 4 + 4 * 2 = 12 bytes.
    // A count of 0 is damage too.
    if (k == 0 || i + slot * k + slot > pass.size()) {
        pass.resize(i);
        ThrowBadIndex();
    }
    for (std::size_t j = 1; j <= k; ++j) {
        if (pass[i + slot * j] != member) {
            // A wrong member leaves the group's head in place, while a group that is too short
            // loses its head as well.
            pass.resize(i + slot);
            ThrowBadIndex();
        }
    }
    return slot + slot * k;
}

// The load check: codes 1..24 only, groups complete; the last code may lack operands.
void CheckCodes(CLinePass& pass)
{
    std::size_t i = 0;
    // A last code lacking operands carries i past the end, which ends the loop without an error.
    while (i < pass.size()) {
        const std::uint8_t c = pass[i];
        if (c == PassCode::PolygonBegin)
            i += CheckGroup(pass, i, PassCode::PolygonTick, 4);
        else if (c == PassCode::PolylineBegin)
            i += CheckGroup(pass, i, PassCode::PolylinePoint, 3);
        else if (IsPassCode(c) && c != PassCode::PolygonTick && c != PassCode::PolylinePoint)
            i += static_cast<std::size_t>(CodeSize(c));
        else {
            // Group members met here stand outside a group, so they are damage just like a byte
            // outside 1..24.
            pass.resize(i);
            ThrowBadIndex();
        }
    }
}

} // namespace

void CLinePass::ReadRecord(CArchive& ar)
{
    const std::uint8_t length = ar.ReadByte();
    if (length == 0)
        ThrowBadIndex();
    // The length counts the closing zero but not itself: 5 means four code bytes, 1 an empty pass.
    resize(length - 1u, 0);
    ar.Read(data(), size());
    if (ar.ReadByte() != 0) {
        clear();
        ThrowBadIndex();
    }
    CheckCodes(*this);
}

void CLinePass::WriteRecord(CArchive& ar) const
{
    // The longest valid pass, 254 bytes, stores 255 here, the most one byte can hold.
    ar.WriteByte(static_cast<std::uint8_t>(size() + 1));
    ar.Write(data(), size());
    ar.WriteByte(0);
}

namespace {

// Extent and flags from the stream of one reading of the pass on a line without end, which
// reaches every complete code once: the reach of every tick and group point, read or ignored.
class CExtentAndFlags : public PassStreamEvents {
public:
    int extent = 0;
    std::uint8_t flags = 0;

    void Tick(const PassOp& op, double) { Mark(op); }
    void AngleTick(const PassOp& op, double, int) { Mark(op); }
    void Vertex(const PassOp& op, double, bool) { Mark(op); }
    void Pen(const PassOp& op, const PenState&) { flags |= CodeInfo(op.code).flags; }
    void Brush(const PassOp& op, const FillState&) { flags |= CodeInfo(op.code).flags; }

private:
    void Mark(const PassOp& op)
    {
        Reach(op.above);
        Reach(op.below);
        flags |= CodeInfo(op.code).flags;
    }
    void Reach(int v) { extent = std::max(extent, std::min(255, 2 * std::abs(v))); }
};

} // namespace

std::uint16_t CLinePass::GetExtentAndFlags() const
{
    CExtentAndFlags summary;
    CPassWalk<CExtentAndFlags>(*this, CPassWalk<CExtentAndFlags>::kNoEnd, summary).Sweep();
    return static_cast<std::uint16_t>(summary.extent * 256 + summary.flags);
}
