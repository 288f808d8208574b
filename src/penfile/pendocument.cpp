/*
 * Holds the line styles of a pen file, tells listeners of each change and converts the table to
 * and from bytes. Edits run between BeginGesture and CommitGesture or CancelGesture, and every
 * notification goes through Announce, which checks that rule. Snapshots taken during a gesture
 * reveal passes changed in place, which are announced as Contents changes at the latest on commit.
 * Loading replaces the whole table and announces a Reset, which needs no gesture. Saving must run
 * CheckLimits before Store, because Store works in 16-bit sizes.
 */
#include "penfile/pendocument.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "penfile/passcodes.h"
#include "platform/archive.h"
#include "platform/checks.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/strings.h"

namespace {

// Store writes this signature whatever was read; ReadLineStyles also accepts one ending in 'S'.
constexpr std::uint8_t kMagic[4] = {'P', 'E', 'N', '2'};
// The largest length the 16-bit length field can hold.
constexpr std::size_t kMaxFileBytes = 65535;
// One below 0xFFFF, the count word that announces a 32-bit count instead.
constexpr std::size_t kMaxFileLineStyles = 65534;   // the most line styles a pen file holds
constexpr int kMaxNonEmptyPasses = 255;
// The longest file any byte of which a reader can reach: the 32-bit count form with the
// largest table. Records start below 64 KiB and end before that too.
constexpr std::size_t kMaxReadBytes = 12 + 2 * kMaxFileLineStyles;
// Records shared by several table entries are read once for each. Passes that do not overlap
// in the file come to less than this, so only such sharing can reach it.
constexpr std::size_t kMaxDecodedBytes = kMaxReadBytes;

std::vector<std::uint16_t> ReadOffsetTable(CArchive& ar)
{
    // A word of 0xFFFF is not a count itself but says that the real one follows in 32 bits. This
    // form makes the header 12 bytes long instead of 8.
    std::uint32_t count = ar.ReadWord();
    if (count == 0xFFFF)
        count = ar.ReadDWord();
    // Refuse a count the data cannot hold before allocating for it.
    if (static_cast<std::uint64_t>(count) * 2 > ar.GetLength() - ar.GetPosition())
        throw CArchiveException(CArchiveException::endOfFile);
    // Reached only when the data really holds so many entries. ReadPenFile caps its input at
    // 131080 bytes, which leaves room for just 65534 of them, but Load can be given more.
    if (count > kMaxFileLineStyles)
        throw CPenFileLimitError("it has " + std::to_string(count) + " line styles; a pen file holds at most "
                                 + std::to_string(kMaxFileLineStyles) + ".");
    std::vector<std::uint16_t> offsets(count);
    for (auto& off : offsets)
        off = ar.ReadWord();
    return offsets;
}

// The pass bytes a line style took once read: n + 2 for each pass, empty or not. Line styles
// themselves are bounded by the table's count.
std::size_t DecodedPassBytes(const CLineStyle& style)
{
    // Two passes of 10 and 0 bytes come to 14.
    std::size_t bytes = 0;
    for (const auto& pass : style)
        bytes += pass->size() + 2;
    return bytes;
}

std::string FileError(const char* action, const std::string& path, const std::string& reason)
{
    return std::string(action) + " \"" + path + "\": " + reason;
}

// The defaults suit changes that concern no single line style, such as Reset and GestureCommitted.
CDocumentChange MakeChange(DocumentChangeKind kind, int index = -1, CLineStyle* style = nullptr)
{
    CDocumentChange change;
    change.kind = kind;
    change.index = index;
    change.style = style;
    return change;
}

// Carries the passes on both sides of the change, so a listener can follow it without reading the
// document.
CDocumentChange ContentsChange(int index, CLineStyle* style, PassBytes before, PassBytes after)
{
    CDocumentChange change = MakeChange(DocumentChangeKind::Contents, index, style);
    change.before = std::move(before);
    change.after = std::move(after);
    return change;
}

} // namespace

void CPenDocument::InitNewDocument()
{
    LineStyleTable styles;
    styles.reserve(10);
    for (int i = 0; i < 3; ++i)
        styles.push_back(std::make_unique<CLineStyle>());
    // The third line style gets one DrawToEnd pass; the first two get none added. The table goes
    // in by ReplaceLineStyles, so no gesture has to be open.
    styles[2]->AddPass(CLinePass{PassCode::DrawToEnd});
    ReplaceLineStyles(std::move(styles));
}

// The pass is added before the insertion, so listeners see the line style with it already there.
// Like the other table edits, this needs an open gesture or restore.
CLineStyle* CPenDocument::NewLineStyle()
{
    auto style = std::make_unique<CLineStyle>();
    style->AddPass();
    return InsertLineStyle(LineStyleCount(), std::move(style));
}

void CPenDocument::AddLineStyle(std::unique_ptr<CLineStyle> style)
{
    InsertLineStyle(LineStyleCount(), std::move(style));
}

CLineStyle* CPenDocument::InsertLineStyle(int index, std::unique_ptr<CLineStyle> style)
{
    if (!style)
        return nullptr;
    // An index out of range is moved to the nearer end rather than refused, unlike in
    // TakeLineStyle and MoveLineStyle.
    index = std::clamp(index, 0, LineStyleCount());
    // Kept because the move on the next line leaves style null.
    CLineStyle* inserted = style.get();
    m_lineStyles.insert(m_lineStyles.begin() + index, std::move(style));
    Announce(MakeChange(DocumentChangeKind::Inserted, index, inserted));
    return inserted;
}

void CPenDocument::DeleteLineStyle(int index)
{
    // The returned owner is dropped at once, which destroys the line style if the owner still
    // holds it.
    TakeLineStyle(index);
}

std::unique_ptr<CLineStyle> CPenDocument::TakeLineStyle(int index)
{
    if (index < 0 || index >= LineStyleCount())
        return nullptr;
    // Must come before the removal: the pending Contents change needs the line style's index, and
    // the snapshot must not outlast its place in the table.
    FlushSnapshotOf(*m_lineStyles[static_cast<std::size_t>(index)]);
    std::unique_ptr<CLineStyle> style = std::move(m_lineStyles[static_cast<std::size_t>(index)]);
    m_lineStyles.erase(m_lineStyles.begin() + index);
    CDocumentChange change = MakeChange(DocumentChangeKind::Removed, index, style.get());
    // Points at the local owner, so it is valid only while the listeners run.
    change.removed = &style;
    Announce(std::move(change));
    return style;
}

// Both indexes must exist, and "to" is the place after the move: with A,B,C, moving 0 to 2 gives
// B,C,A. The object itself stays the same, so pointers to it remain valid. Equal indexes still
// announce a Moved change.
CLineStyle* CPenDocument::MoveLineStyle(int from, int to)
{
    const int count = LineStyleCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return nullptr;
    auto style = std::move(m_lineStyles[static_cast<std::size_t>(from)]);
    m_lineStyles.erase(m_lineStyles.begin() + from);
    CLineStyle* moved = style.get();
    m_lineStyles.insert(m_lineStyles.begin() + to, std::move(style));
    CDocumentChange change = MakeChange(DocumentChangeKind::Moved, to, moved);
    change.from = from;
    Announce(std::move(change));
    return moved;
}

void CPenDocument::AssignPasses(CLineStyle& style, const PassBytes& passes,
                                std::vector<std::unique_ptr<CLinePass>>& dropped)
{
    // The passes both sides have in common keep their objects and only change their value, so
    // pointers to them survive. Going from three passes to one keeps the first and hands the other
    // two to dropped; going from one to three adds two.
    const std::size_t kept = std::min(style.size(), passes.size());
    for (std::size_t i = 0; i < kept; ++i)
        *style[i] = passes[i];
    // Moved out rather than destroyed, so the caller decides how long they live. The resize below
    // then removes only the emptied slots.
    for (std::size_t i = kept; i < style.size(); ++i)
        dropped.push_back(std::move(style[i]));
    style.resize(kept);
    for (std::size_t i = kept; i < passes.size(); ++i)
        style.AddPass(passes[i]);
}

void CPenDocument::ReplacePasses(int index, const PassBytes& passes)
{
    CLineStyle* style = LineStyleAt(index);
    if (!style)
        return;
    PassBytes before = PassBytesOf(*style);
    // Equal contents announce nothing, so the gesture does not count as having changed something.
    if (before == passes)
        return;
    // What the open gesture changed in place so far is announced first, as its own change.
    if (InGesture())
        SnapshotForGesture(*style, before);
    // Lives until after Announce, so listeners that still point at a removed pass do not reach a
    // destroyed object.
    std::vector<std::unique_ptr<CLinePass>> dropped;
    AssignPasses(*style, passes, dropped);
    // The new passes become the last announced state. Without this, CommitGesture would find a
    // difference and announce the same change again. The snapshot's origin stays as it was, for
    // CancelGesture.
    for (Snapshot& snapshot : m_gesture.snapshots)
        if (snapshot.style == style)
            snapshot.before = passes;
    Announce(ContentsChange(index, style, std::move(before), passes));
}

// Tells listeners of a change made in place, without its bytes; the snapshot yields those later. A
// line style that is not in the table is ignored.
void CPenDocument::AnnounceEdit(const CLineStyle& style)
{
    const int index = IndexOfLineStyle(&style);
    if (index >= 0)
        Announce(MakeChange(DocumentChangeKind::Edited, index, const_cast<CLineStyle*>(&style)));
}

void CPenDocument::ReplaceLineStyles(LineStyleTable styles)
{
    // Snapshots of the old table would point at line styles about to be destroyed.
    m_gesture.snapshots.clear();
    // The old table is destroyed only on return, after the Reset, so pointers that listeners hold
    // into it stay valid while they react.
    LineStyleTable old = std::exchange(m_lineStyles, std::move(styles));
    Announce(MakeChange(DocumentChangeKind::Reset));
}

// Compares addresses without following the pointer, so a snapshot can be looked up even if its
// line style has left the table. Gives -1 when it is not found, null included.
int CPenDocument::IndexOfLineStyle(const CLineStyle* style) const
{
    for (std::size_t i = 0; i < m_lineStyles.size(); ++i)
        if (m_lineStyles[i].get() == style)
            return static_cast<int>(i);
    return -1;
}

CLineStyle* CPenDocument::LineStyleAt(int index) const
{
    return index >= 0 && index < LineStyleCount() ? m_lineStyles[static_cast<std::size_t>(index)].get() : nullptr;
}

void CPenDocument::AddListener(IDocumentListener* listener)
{
    // Null and repeated listeners are ignored, so each is called once per change and one removal
    // is enough.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CPenDocument::RemoveListener(IDocumentListener* listener)
{
    std::erase(m_listeners, listener);
}

void CPenDocument::Announce(CDocumentChange change)
{
    const DocumentChangeKind kind = change.kind;
    const bool tableChange = kind == DocumentChangeKind::Inserted || kind == DocumentChangeKind::Removed
        || kind == DocumentChangeKind::Moved;
    const bool isChange = tableChange || kind == DocumentChangeKind::Contents || kind == DocumentChangeKind::Edited;
    // Reset and the two gesture endings are not held to this rule. The endings are in fact
    // announced after the depth is back at 0.
    VELMORA_CHECK(!isChange || InGesture() || IsRestoring(),
                  "a document changes only inside a gesture (CGestureScope) or a restore (CRestoreScope)");
    // Set here from the document's own state, so callers need not fill it in.
    change.restoring = IsRestoring();
    if (isChange && InGesture()) {
        change.inGesture = true;
        change.origin = m_gesture.origin;
        m_gesture.announced = true;
        // Remembered because snapshots cover only passes: CancelGesture cannot undo an insertion,
        // a removal or a move. Table changes made by a restore do not count.
        if (tableChange && !change.restoring)
            m_gesture.tableChanged = true;
    }
    // A listener may leave (a window closing) while the change goes round; walk a copy.
    const std::vector<IDocumentListener*> listeners = m_listeners;
    // Each listener is looked up again in the live list just before its call, so one removed
    // during the round is skipped. One added during the round first hears of the next change.
    for (IDocumentListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnDocumentChanged(change);
}

// Brings the snapshot up to the passes as they are now, announcing the difference if there is one.
// A line style without a snapshot gets one, with the current passes as both its last announced
// state and its origin.
void CPenDocument::SnapshotForGesture(const CLineStyle& style, const PassBytes& current)
{
    for (Snapshot& snapshot : m_gesture.snapshots)
        if (snapshot.style == &style) {
            // The exchange updates the snapshot before the listeners run, and the function then
            // returns without touching the list again, which a listener may have changed.
            if (snapshot.before != current)
                Announce(ContentsChange(IndexOfLineStyle(&style), const_cast<CLineStyle*>(&style),
                                        std::exchange(snapshot.before, current), current));
            return;
        }
    m_gesture.snapshots.push_back({&style, current, current});
}

void CPenDocument::FlushSnapshotOf(const CLineStyle& style)
{
    const auto it = std::find_if(m_gesture.snapshots.begin(), m_gesture.snapshots.end(),
                                 [&](const Snapshot& s) { return s.style == &style; });
    if (it == m_gesture.snapshots.end())
        return;
    // Taken out of the list before Announce, so the commit does not report this line style a
    // second time.
    Snapshot snapshot = std::move(*it);
    m_gesture.snapshots.erase(it);
    PassBytes after = PassBytesOf(style);
    if (after != snapshot.before)
        Announce(ContentsChange(IndexOfLineStyle(&style), const_cast<CLineStyle*>(&style), std::move(snapshot.before),
                                std::move(after)));
}

void CPenDocument::BeginGesture(std::string label, const CLineStyle* scope, const void* origin)
{
    // Only the outermost gesture sets the label and origin and clears the state. A nested one
    // raises the depth and may add snapshots.
    if (m_gesture.depth++ == 0) {
        m_gesture.label = std::move(label);
        m_gesture.origin = origin;
        m_gesture.snapshots.clear();
        m_gesture.announced = false;
        m_gesture.tableChanged = false;
        m_gesture.keep = false;
    }
    // A nested gesture must not replace a snapshot, or the origin needed to cancel and the changes
    // not yet announced would be lost.
    const auto known = [this](const CLineStyle& style) {
        return std::any_of(m_gesture.snapshots.begin(), m_gesture.snapshots.end(),
                           [&](const Snapshot& s) { return s.style == &style; });
    };
    const auto snapshot = [&](const CLineStyle& style) {
        PassBytes bytes = PassBytesOf(style);
        // Both copies start equal. "before" moves along with each announced change, while "origin"
        // keeps the passes to return to on cancel.
        m_gesture.snapshots.push_back({&style, bytes, std::move(bytes)});
    };
    // A scope limits the snapshots to one line style. With none, the whole table is copied, so
    // in-place changes to any line style are found at commit.
    if (scope) {
        if (IndexOfLineStyle(scope) >= 0 && !known(*scope))
            snapshot(*scope);
        return;
    }
    for (const auto& style : m_lineStyles)
        if (!known(*style))
            snapshot(*style);
}

bool CPenDocument::CommitGesture()
{
    // A nested commit only lowers the depth and returns false; the outermost one does the work.
    if (m_gesture.depth == 0 || --m_gesture.depth > 0)
        return false;
    // Still inside: the Contents changes belong to this gesture.
    m_gesture.depth = 1;
    // The list is emptied first, so a listener that calls back into the document does not alter
    // what this loop walks.
    const std::vector<Snapshot> snapshots = std::move(m_gesture.snapshots);
    m_gesture.snapshots.clear();
    for (const Snapshot& snapshot : snapshots) {
        const int index = IndexOfLineStyle(snapshot.style);
        if (index < 0)
            continue;
        CLineStyle* style = m_lineStyles[static_cast<std::size_t>(index)].get();
        PassBytes after = PassBytesOf(*style);
        if (after != snapshot.before)
            Announce(ContentsChange(index, style, snapshot.before, std::move(after)));
    }
    m_gesture.depth = 0;
    // A gesture that announced nothing ends silently unless keep is set. The result tells the
    // caller whether GestureCommitted went out.
    const bool announced = m_gesture.announced || m_gesture.keep;
    if (announced)
    {
        CDocumentChange change = MakeChange(DocumentChangeKind::GestureCommitted);
        change.label = m_gesture.label;
        change.keep = m_gesture.keep;
        Announce(std::move(change));
    }
    m_gesture.announced = false;
    m_gesture.keep = false;
    m_gesture.origin = nullptr;
    return announced;
}

bool CPenDocument::CancelGesture()
{
    if (m_gesture.depth == 0)
        return false;
    VELMORA_CHECK(m_gesture.depth == 1, "only the outermost gesture can be cancelled");
    VELMORA_CHECK(!m_gesture.tableChanged, "a gesture that changed the table of line styles cannot be cancelled");
    if (m_gesture.depth > 1 || m_gesture.tableChanged) {
        // Keep the history whole: what cannot be put back is committed.
        m_gesture.depth = 1;
        CommitGesture();
        return false;
    }
    const std::vector<Snapshot> snapshots = std::move(m_gesture.snapshots);
    m_gesture.snapshots.clear();
    // The put-back is a restore: every window follows it, its origin included, and no step
    // records it.
    m_gesture.origin = nullptr;
    {
        CRestoreScope restore(*this);
        for (const Snapshot& snapshot : snapshots) {
            const int index = IndexOfLineStyle(snapshot.style);
            if (index < 0)
                continue;
            CLineStyle* style = m_lineStyles[static_cast<std::size_t>(index)].get();
            PassBytes current = PassBytesOf(*style);
            // Compared with the origin, not with the last announced state: passes already
            // announced must be put back too, and those that ended where they began need no
            // change.
            if (current == snapshot.origin)
                continue;
            std::vector<std::unique_ptr<CLinePass>> dropped;
            AssignPasses(*style, snapshot.origin, dropped);
            Announce(ContentsChange(index, style, std::move(current), snapshot.origin));
        }
    }
    m_gesture.depth = 0;
    m_gesture.keep = false;
    // The flag is also set by the put-back above, so listeners hear GestureCancelled whenever they
    // saw any change of this gesture.
    if (std::exchange(m_gesture.announced, false))
        Announce(MakeChange(DocumentChangeKind::GestureCancelled));
    return true;
}

void CPenDocument::Load(std::span<const std::uint8_t> bytes)
{
    // Cleared first, so an empty file or a wrong signature leaves it empty instead of keeping that
    // of the file before.
    m_fileMagic.clear();
    LineStyleTable styles;
    try {
        styles = ReadLineStyles(bytes);
    } catch (const CArchiveException&) {
        // A failed read leaves an empty table, not the previous contents; listeners get the Reset
        // before the caller sees the exception.
        ReplaceLineStyles({});
        throw;
    }
    ReplaceLineStyles(std::move(styles));
}

CPenDocument::LineStyleTable CPenDocument::ReadLineStyles(std::span<const std::uint8_t> bytes)
{
    LineStyleTable styles;
    // An empty file is not read at all: a document without line styles.
    if (bytes.empty())
        return styles;
    CArchive ar(bytes);
    std::uint8_t magic[4] = {};
    ar.Read(magic, 4);
    if (magic[0] != 'P' || magic[1] != 'E' || magic[2] != 'N' || (magic[3] != '2' && magic[3] != 'S'))
        throw CArchiveException(CArchiveException::badIndex);
    m_fileMagic.assign(magic, magic + 4);
    ar.Skip(2);   // the stored file length is not trusted
    const std::size_t fileLength = bytes.size();
    const std::vector<std::uint16_t> offsets = ReadOffsetTable(ar);
    styles.reserve(offsets.size());
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Added before anything is checked, so line style i always belongs to table entry i, even
        // when its offset or record is bad.
        styles.push_back(std::make_unique<CLineStyle>());
        const std::size_t off = offsets[i];
        // In a 100-byte file, 99 is the last offset accepted. A bad entry gives a warning and the
        // next one is read.
        if (off >= fileLength) {
            ReportPenError(static_cast<int>(i), off, Ids::IDS_PEN_WRONG_OFFSET);
            continue;
        }
        ar.Seek(off);
        try {
            styles.back()->ReadRecord(ar);
        } catch (const CArchiveException&) {
            // The load goes on, and the line style keeps whatever ReadRecord had put in it.
            ReportPenError(static_cast<int>(i), off, Ids::IDS_PEN_HAS_ERRORS);
        }
        // Counted after each record, failed ones included, so the work stops early. If every entry
        // points at one record with a single 500-byte pass, each adds 502, and the 262nd goes over
        // 131080.
        decoded += DecodedPassBytes(*styles.back());
        if (decoded > kMaxDecodedBytes)
            throw CPenFileLimitError("its line styles share records so often that their passes come to more than "
                                     + std::to_string(kMaxDecodedBytes) + " bytes; a pen file holds at most "
                                     + std::to_string(kMaxFileBytes) + ".");
    }
    return styles;
}

// Writes the header, the offset table, then the records in table order. The header takes 8 bytes
// and each entry 2, so two records of 10 and 6 bytes get offsets 12 and 22 and a total of 28. Sums
// are cut to 16 bits, so CheckLimits must have passed. GetRecordSize must agree with what
// WriteRecord writes, or the later offsets miss their records.
std::vector<std::uint8_t> CPenDocument::Store() const
{
    CArchive ar;
    ar.Write(kMagic, 4);
    const std::uint16_t n = static_cast<std::uint16_t>(m_lineStyles.size());
    const std::uint16_t base = static_cast<std::uint16_t>(8 + 2 * n);
    std::uint16_t total = base;
    for (const auto& style : m_lineStyles)
        total = static_cast<std::uint16_t>(total + style->GetRecordSize());
    ar.WriteWord(total);
    ar.WriteWord(n);
    std::uint16_t offset = base;
    for (const auto& style : m_lineStyles) {
        ar.WriteWord(offset);
        offset = static_cast<std::uint16_t>(offset + style->GetRecordSize());
    }
    for (const auto& style : m_lineStyles)
        style->WriteRecord(ar);
    return ar.TakeBytes();
}

// Returns the first problem found, or nothing when the document can be stored. Counts and pass
// sizes are tested before the total, so an oversized pass is named even if an earlier line style
// already made the file too long.
std::optional<std::string> CPenDocument::CheckLimits() const
{
    if (m_lineStyles.size() > kMaxFileLineStyles)
        return "The file has " + std::to_string(m_lineStyles.size()) + " line styles; a pen file holds at most "
            + std::to_string(kMaxFileLineStyles) + ".";
    // Summed in size_t, so it does not wrap at 65536 as the 16-bit sum in Store would.
    std::size_t total = 8 + 2 * m_lineStyles.size();
    std::optional<std::size_t> firstBeyond;
    for (std::size_t i = 0; i < m_lineStyles.size(); ++i) {
        const CLineStyle& style = *m_lineStyles[i];
        for (std::size_t p = 0; p < style.size(); ++p)
            if (style[p]->size() > kMaxPassBytes)
                return "Line style " + std::to_string(i) + ", pass " + std::to_string(p) + " has "
                    + std::to_string(style[p]->size()) + " bytes; a pass holds at most "
                    + std::to_string(kMaxPassBytes) + ".";
        if (style.NonEmptyPassCount() > kMaxNonEmptyPasses)
            return "Line style " + std::to_string(i) + " has " + std::to_string(style.NonEmptyPassCount())
                + " non-empty passes; a line style holds at most " + std::to_string(kMaxNonEmptyPasses) + ".";
        total += style.RecordSizeUnbounded();
        // Only the first line style past the limit is noted, and the sum goes on so that the
        // message can give the full size.
        if (total > kMaxFileBytes && !firstBeyond)
            firstBeyond = i;
    }
    if (firstBeyond)
        return "The file would be " + std::to_string(total) + " bytes long; a pen file holds at most "
            + std::to_string(kMaxFileBytes) + " bytes (line style " + std::to_string(*firstBeyond)
            + " is the first that does not fit).";
    return std::nullopt;
}

std::string CPenDocument::PenErrorText(int index, std::size_t offset, int messageId)
{
    char hex[32];
    // The offset is shown in hexadecimal without a prefix: 300 becomes "12c".
    std::snprintf(hex, sizeof hex, "%zx", offset);
    return FormatString(messageId, std::to_string(index), hex);
}

void CPenDocument::ReportPenError(int index, std::size_t offset, int messageId)
{
    ShowMessage(PenErrorText(index, offset, messageId), MessageKind::Warning);
}

FileResult ReadPenFile(const std::string& path, CPenDocument& doc)
{
    std::vector<std::uint8_t> data;
    const std::string tooLarge = "the file is larger than " + std::to_string(kMaxReadBytes) + " bytes, more than a pen file can be";
    // If the file cannot be read, the document keeps its contents. Once Load has begun, a failure
    // leaves it empty.
    if (const auto failure = ReadRegularFile(path, kMaxReadBytes, data, tooLarge))
        return {false, FileError("Cannot read", path, *failure)};
    try {
        doc.Load(data);
    } catch (const CArchiveException&) {
        doc.ReplaceLineStyles({});
        return {false, LoadString(Ids::IDS_UNEXPECTED_FILE_FORMAT)};
    } catch (const CPenFileLimitError& limit) {
        doc.ReplaceLineStyles({});
        return {false, FileError("Cannot read", path, limit.what())};
    }
    return {};
}

FileResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (const auto failure = ReplaceFile(path, bytes))
        return {false, FileError("Cannot write", path, *failure)};
    return {};
}

FileResult WritePenFile(const std::string& path, const CPenDocument& doc)
{
    // Checked before any byte is produced, so a document that does not fit leaves the file on disk
    // untouched.
    if (const auto problem = doc.CheckLimits())
        return {false, "Cannot save \"" + path + "\": " + *problem};
    const std::vector<std::uint8_t> bytes = doc.Store();
    return WriteFileAtomically(path, bytes);
}
