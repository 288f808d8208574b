#pragma once

#include <cstdint>
#include <string>

#include "platform/region.h"

#include "design/objectpool.h"
#include "platform/geometry.h"

class CLayer;
class CSkipObject;
class LayerPaintContext;

// Kind codes: the pass code for 1..19, and two container kinds.
namespace DesignKind {
inline constexpr int DrawToEnd = 1;
inline constexpr int Draw = 2;
inline constexpr int Skip = 3;
inline constexpr int TickMark = 4;
inline constexpr int Loop = 5;
inline constexpr int AngleTickLeft = 13;
inline constexpr int AngleTickRight = 14;
inline constexpr int SkipToEnd = 15;
inline constexpr int PolygonBegin = 16;
inline constexpr int PolygonTick = 17;
inline constexpr int PolylineBegin = 18;
inline constexpr int PolylinePoint = 19;
inline constexpr int DrawTools = 100;
inline constexpr int Layer = 101;
} // namespace DesignKind

// The design grid: one unit is 8 pixels, inside a 4-pixel margin.
inline constexpr int kUnitPixels = 8;
inline constexpr int kGridMargin = 4;

// Hit test answers: which handle of a selection lies under the pointer.
namespace HitPart {
inline constexpr int None = 0;
inline constexpr int TopEdge = 1;
inline constexpr int BottomEdge = 2;
inline constexpr int LeftEdge = 3;
inline constexpr int RightEdge = 4;
inline constexpr int Inside = 5;
} // namespace HitPart

// A pointer near an edge: strictly within 2 pixels of it.
constexpr bool NearEdge(int coordinate, int edge) { return coordinate - edge > -2 && coordinate - edge < 2; }

// One element of a decoded pass. Objects never copy pass bytes: each knows where its first byte
// stands (pos) and reads and writes its operands there, so every edit changes the pass at once.
// The objects of a layer form a ring whose sentinel is the layer itself.
class CDesignObject {
public:
    virtual ~CDesignObject() = default;
    CDesignObject(const CDesignObject&) = delete;
    // Objects live in the design object pool; the virtual destructor hands back the true size.
    static void* operator new(std::size_t size) { return AllocateDesignObject(size); }
    static void operator delete(void* block, std::size_t size) { FreeDesignObject(block, size); }
    CDesignObject& operator=(const CDesignObject&) = delete;

    virtual int GetKind() const = 0;
    virtual int GetNameId() const = 0;
    virtual int GetByteCount() const { return 2; }
    // The object's rectangle in layer pixels when it starts at unit x.
    virtual RECT GetBounds(int x) const;
    virtual void RebuildShape() {}
    virtual void GetShapeAt(CRegion& region, int x, int top) const;
    // Appends the status details (", x: 3, len: 5") to text.
    virtual void Describe(std::string& text) const;
    virtual void Paint(LayerPaintContext& context, int x) const;
    // Runs the object's property dialog through the editor's hook; true when bytes changed.
    virtual bool EditProperties();
    virtual int GetLength() const { return 0; }
    virtual int GetPenWidth() const;
    virtual COLORREF GetPenColor() const;
    virtual COLORREF GetBrushColor() const;   // kNoColor = no brush
    virtual int LimitGapChange(int delta, bool after) const;
    virtual void ChangeGap(int delta, bool after);
    virtual bool IsMark() const { return false; }
    virtual bool IsContinuation() const { return false; }
    virtual bool MoveVertically(int delta);
    virtual int ResizeBy(int delta, bool moveFollowing);
    virtual bool ChangeTop(int delta);
    virtual bool ChangeBottom(int delta);
    virtual int HitTest(const RECT& bounds, POINT point) const;
    // out[0] = highest vertical value reached, out[1] = lowest.
    virtual void GetExtent(int out[2]) const;
    virtual void ShiftPosition(int delta) { m_pos += delta; }
    // Where the bytes of an object inserted after this one go.
    virtual int GetEndPosition() const { return m_pos + GetByteCount(); }

    // The ring and the bytes.
    CDesignObject* GetNext() const { return m_next; }
    CDesignObject* GetPrev() const { return m_prev; }
    CLayer* GetLayer() const { return m_layer; }
    int GetPos() const { return m_pos; }
    bool HasBytes() const { return m_pos > -1; }
    // The byte at pos + offset of the pass; 0 when that lies outside the object's bytes.
    std::uint8_t GetByte(int offset) const;
    int GetSignedByte(int offset) const { return static_cast<std::int8_t>(GetByte(offset)); }
    // Writes the byte at pos + offset; ignored outside the object's bytes.
    void SetByte(int offset, std::uint8_t value);
    // The object's pass code (0 for an object without bytes).
    std::uint8_t GetCode() const { return HasBytes() ? GetByte(0) : 0; }

    // The unit x at which the object starts: the lengths of everything before it.
    int GetX() const;

    // Byte bookkeeping. The inserts answer the new object, or nullptr when the pass would grow
    // past its limit (nothing changed then).
    CDesignObject* InsertAfter(int code);
    CSkipObject* InsertSkipAfter(int n);
    // Deletes the object's bytes, shifts the objects after it, unlinks and destroys it.
    void Remove();
    // ShiftPosition(delta) on first and every object after it up to the layer.
    void ShiftFollowing(CDesignObject* first, int delta);
    // On an end marker: keeps its tail-length operand equal to the length after it. False when
    // the operand could not be added because the pass is full.
    bool UpdateTailLength();

    // Lengths, gaps and moves along the line.
    int LimitLengthChange(int delta) const;
    // Adds delta to the own length byte; may remove (and destroy) the object.
    void ChangeLength(int delta);
    bool KeepsZeroLength() const;
    int ResizeAgainst(CDesignObject* neighbour, bool after, int delta);
    int ResizeLeftBy(int delta);
    // Exchanges a mark with its next object, links and bytes; false when they cannot trade.
    bool SwapWithNext();
    int MoveBy(int delta, bool moveFollowing);

    // A polygon or polyline point's Begin; the object itself for anything else.
    CDesignObject* GetGroupHead();
    const CDesignObject* GetGroupHead() const;

    // Links nothing: the layer's decoder and the inserts link new objects in.
    CDesignObject(CLayer* layer, int pos) : m_layer(layer), m_pos(pos) {}

protected:
    // Whether ChangeGap(delta, after) would add a Skip (two bytes).
    bool GapChangeInsertsSkip(int delta, bool after) const;
    // The pen square of the pen width in effect, for outlines.
    static int HalfPen(int width) { return width / 2; }

    CDesignObject* m_next = nullptr;
    CDesignObject* m_prev = nullptr;
    CLayer* m_layer = nullptr;
    int m_pos = -1;
    // Set by the objects that answer the pen and brush questions themselves (Draw Tools and the
    // layer); everything else passes them back to its predecessor.
    bool m_answersSettings = false;

private:
    const CDesignObject* SettingsSource() const;
    // The source found last, valid while the ring keeps the version it had then.
    mutable const CDesignObject* m_sourceCache = nullptr;
    mutable unsigned m_sourceVersion = ~0u;
    friend class CLayer;
    void LinkAfter(CDesignObject* prev);
    void Unlink();
};

// The rectangle of a block of w by h cells at column c, row r, in layer pixels.
RECT CellBlock(int c, int r, int w, int h);

// Appends "%s%d" as the status texts do.
void AppendValue(std::string& text, const char* label, int value);

// The status-bar text of an object: its display name followed by its details.
std::string StatusTextOf(const CDesignObject& object);
// One object in words: its status text, or "SKIP, Len: n" for a Skip, which has no name.
std::string DescribeInWords(const CDesignObject& object);
