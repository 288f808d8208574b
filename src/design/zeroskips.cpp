/*
 * Finds or repairs zero-length Skips in a layer. GatherLayerEntries takes a snapshot of the ring,
 * and ApplyZeroSkipRules walks it once, holding back empty Skips until a later object shows
 * whether one is needed as a separator. The snapshot does not follow later changes to the ring,
 * apart from the entries that the applying walk sets to null.
 */
#include "design/zeroskips.h"

#include "design/designobject.h"

bool IsEmptyObject(const CDesignObject& object, int kind)
{
    switch (kind) {
    case DesignKind::Draw:
    case DesignKind::Skip:
    case DesignKind::TickMark:
    case DesignKind::AngleTickLeft:
    // A tick packs both lengths into byte 1, so 0 means that both are 0.
    case DesignKind::AngleTickRight: return object.GetByte(1) == 0;
    default: return false;
    }
}

std::vector<CLayerEntry> GatherLayerEntries(const CDesignObject& layer)
{
    std::vector<CLayerEntry> entries;
    // The layer is itself a link of the ring, so coming back to it ends the walk; a layer without
    // objects gives an empty list.
    for (CDesignObject* q = layer.GetNext(); q != &layer; q = q->GetNext()) {
        const int kind = q->GetKind();
        entries.push_back({q, kind, IsEmptyObject(*q, kind)});
    }
    return entries;
}

namespace {

class CZeroSkipRules {
public:
    CZeroSkipRules(std::vector<CLayerEntry>& entries, bool apply) : m_entries(entries), m_apply(apply) {}

    // Zero-length Skips seen since the last figure or gap wait in zeros: one of them may be
    // the separator a following Draw needs, the rest go.
    ZeroSkipOutcome Run()
    {
        bool needSeparator = false;
        std::vector<std::size_t> zeros;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            // Entries can be null already if an earlier applying call used the same list.
            if (!m_entries[i].object)
                continue;
            CDesignObject& q = *m_entries[i].object;
            switch (m_entries[i].kind) {
            case DesignKind::PolygonBegin:
            case DesignKind::PolylineBegin:
                Flush(zeros);
                // Set at the start of the figure; kinds without a case of their own leave it
                // standing until a Draw uses it or a gap clears it.
                needSeparator = true;
                break;
            case DesignKind::TickMark:
            case DesignKind::AngleTickLeft:
            case DesignKind::AngleTickRight:
            case DesignKind::SkipToEnd:
                Flush(zeros);
                needSeparator = false;
                break;
            case DesignKind::Skip:
                if (m_entries[i].empty) {
                    zeros.push_back(i);
                } else {
                    Flush(zeros);
                    needSeparator = false;
                }
                break;
            case DesignKind::DrawToEnd:
            case DesignKind::Draw:
                if (needSeparator) {
                    // The last one waiting is kept: for a figure, two empty Skips and a Draw, the
                    // first Skip goes and the second stays. This must come before Flush, which
                    // would take both.
                    if (!zeros.empty())
                        zeros.pop_back();   // the one that stays as the separator
                    else
                        InsertSeparatorBefore(q);
                }
                needSeparator = false;
                Flush(zeros);
                break;
            case DesignKind::Loop:
                // What follows the Loop comes round after the end of the pass.
                if (EndsInFigure())
                    needSeparator = true;
                break;
            default: break;
            }
        }
        Flush(zeros);
        return m_outcome;
    }

private:
    // Looks backwards for the last object still present, passing over DrawTools; with none left
    // the answer is false.
    bool EndsInFigure() const
    {
        for (std::size_t i = m_entries.size(); i-- > 0;) {
            if (m_entries[i].object && m_entries[i].kind != DesignKind::DrawTools)
                return m_entries[i].object->IsContinuation();
        }
        return false;
    }

    // The new Skip gets no entry in m_entries, so a caller that needs to see it must gather the
    // list again.
    void InsertSeparatorBefore(CDesignObject& q)
    {
        // A full pass cannot take the two bytes; the separator stays missing then.
        if (!m_apply || !q.GetPrev()->InsertSkipAfter(0))
            m_outcome.missingSeparator = true;
    }

    void Flush(std::vector<std::size_t>& zeros)
    {
        if (zeros.empty())
            return;
        if (m_apply) {
            for (std::size_t i : zeros) {
                m_entries[i].object->Remove();
                // The slot stays in the list, so the indexes that Run holds do not shift.
                m_entries[i].object = nullptr;
            }
        } else {
            m_outcome.surplus = true;
        }
        zeros.clear();
    }

    std::vector<CLayerEntry>& m_entries;
    const bool m_apply;
    ZeroSkipOutcome m_outcome;
};

} // namespace

ZeroSkipOutcome ApplyZeroSkipRules(std::vector<CLayerEntry>& entries, bool apply)
{
    return CZeroSkipRules(entries, apply).Run();
}
